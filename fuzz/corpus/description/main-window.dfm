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
    object Panel_Top_R: TPanel
      Left = 901
      Top = 0
      Width = 43
      Height = 25
      Align = alRight
      BevelOuter = bvNone
      Color = 11299669
      TabOrder = 0
      object Vornimg_caption_R: TVornImageForm
        Left = 0
        Top = 0
        Width = 43
        Height = 25
        AutoSize = True
        Picture.Data = asset('caption_right.bmp')
        TransparentColor = clBlack
        Tolerance = 0
        MoveForm = True
        SolidControls = False
        AutoRender = arNone
      end
      object btn_Close: TOrganicShapeButton
        Left = 18
        Top = 3
        Width = 18
        Height = 20
        Cursor = crHandPoint
        Mask.Data = asset('close_mask.bmp')
        PressedBmp.Data = asset('close_pressed.bmp')
        Picture.Data = asset('close_glyph.bmp')
        OnClick = btn_CloseClick
        Color = 11299669
        InvisibleColor = clWhite
        WordWrap = False
        Margin = 0
        TabOrder = 0
      end
    end
    object Panel_Top_M: TPanel
      Left = 40
      Top = 0
      Width = 861
      Height = 25
      Align = alClient
      BevelOuter = bvNone
      Caption = 'object VornImageForm1: TVornImageForm'
      Color = 11299669
      TabOrder = 1
      object img_Caption_M: TImage
        Left = 0
        Top = 0
        Width = 861
        Height = 25
        Align = alClient
        Picture.Data = asset('caption_middle.bmp')
        Stretch = True
      end
      object lbl_Caption: TCoolLabel
        Left = 8
        Top = 6
        Width = 852
        Height = 15
        Anchors = [akLeft, akTop, akRight]
        Alignment = taCenter
        AutoSize = False
        Font.Charset = ANSI_CHARSET
        Font.Color = clWhite
        Font.Height = -11
        Font.Name = 'Iran System'
        Font.Style = []
        ParentFont = False
        Transparent = True
        ShadowColor = 7872775
      end
      object VornImg_Caption_M: TVornImageForm
        Left = 0
        Top = 0
        Width = 861
        Height = 25
        Align = alClient
        TransparentColor = clBlack
        Tolerance = 0
        MoveForm = True
        SolidControls = False
        AutoRender = arNone
      end
    end
    object Panel_Top_L: TPanel
      Left = 0
      Top = 0
      Width = 40
      Height = 25
      Align = alLeft
      AutoSize = True
      BevelOuter = bvNone
      Color = 11299669
      TabOrder = 2
      object Vornimg_caption_L: TVornImageForm
        Left = 0
        Top = 0
        Width = 40
        Height = 25
        Picture.Data = asset('caption_left.bmp')
        TransparentColor = clBlack
        Tolerance = 0
        MoveForm = True
        SolidControls = False
        AutoRender = arNone
      end
    end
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
    object img_right: TImage
      Left = 779
      Top = 0
      Width = 165
      Height = 36
      Align = alRight
      AutoSize = True
      Picture.Data = asset('banner_right.bmp')
    end
    object img_left: TImage
      Left = 0
      Top = 0
      Width = 490
      Height = 36
      Align = alLeft
      AutoSize = True
      Picture.Data = asset('banner_left.bmp')
    end
  end
end
