object Form1: TForm1
  Left = 236
  Top = 7
  Caption = 'User''s Manual'
  ClientHeight = 692
  ClientWidth = 944
  Color = 9328710
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  KeyPreview = True
  Position = poDesktopCenter
  OnCreate = FormCreate
  OnKeyDown = FormKeyDown
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object Panel1: TPanel
    Left = 0
    Top = 61
    Width = 944
    Height = 631
    Align = alClient
    BevelInner = bvRaised
    BevelOuter = bvNone
    Color = 14054755
    TabOrder = 0
    object WB1: TWebBrowser
      Left = 1
      Top = 1
      Width = 942
      Height = 629
      Align = alClient
      TabOrder = 0
    end
  end
  object Panel_Top: TPanel
    Left = 0
    Top = 0
    Width = 944
    Height = 25
    Align = alTop
    BevelOuter = bvNone
    Color = 11299669
    TabOrder = 1
    Visible = False
  end
  object Panel2: TPanel
    Left = 0
    Top = 25
    Width = 944
    Height = 36
    Align = alTop
    BevelOuter = bvNone
    Color = 10040064
    TabOrder = 2
    TabStop = True
    Visible = False
  end
end
