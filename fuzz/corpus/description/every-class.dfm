object Form1: TForm1
  Left = -8
  Top = +7
  Caption = 'Caption with '' a quote'#13#10'and a line break'
  ClientHeight = 120
  ClientWidth = 200
  Color = clBtnFace
  Font.Charset = ANSI_CHARSET
  Font.Color = 255
  Font.Height = -13
  Font.Name = 'DejaVu Sans'
  Font.Style = [fsBold, fsItalic]
  KeyPreview = False
  Position = poScreenCenter
  OnKeyDown = FormKeyDown
  PixelsPerInch = 120
  TextHeight = 16
  // a comment up to the end of the line
  object Panel1: TPanel
    Align = alTop
    Anchors = [akLeft, akTop, akRight, akBottom]
    BevelWidth = 2
    BorderWidth = 1
    Caption = 'panel'
    Cursor = crHandPoint
    Height = 60
    Hint = 'hint'
    OnClick = btn_CloseClick
    OnMouseDown = ControlMouseDown
    OnMouseMove = ControlMouseMove
    ParentFont = True
    TabStop = True
    object Label1: TCoolLabel
      Left = 4
      Top = 4
      Alignment = taCenter
      AutoSize = False
      Caption = 'label'
      ShadowColor = clBlack
      ShadowPos = spRightBottom
      ShadowSize = 2
      Transparent = True
      Width = 80
      Height = 20
    end
    object Image1: TImage
      Left = 100
      Top = 4
      Width = 40
      Height = 30
      Center = True
      Picture.Data = asset('close_glyph.bmp')
      Proportional = True
      Stretch = True
      Transparent = True
    end
  end
  object Browser: TWebBrowser
    Align = alClient
    Enabled = False
    Tag = 3
  end
end
