#pragma once
// Folder cards and pictures: the two item kinds with background work of
// their own. TFolderItem stands for a sub-folder: a card with up to five
// preview rows of its contents, its cover picture and a comment badge
// (TFolderNote) from the folder's "theme.zuvo". TGraphicItem is a picture
// that shows its thumbnail.
//
// Threads: the preview rows are listed on the folder's sub-item task as
// records and made into row items on the GUI thread; the theme is read on
// the folder worker and its results handed to the GUI thread; thumbnails are
// decoded on the thumbnail worker and handed over.
//
// Field prefixes: fn (note), fi (folder card), gi (picture).

#include "view/itemdata.h"

#include <QImage>

namespace dizad::view {

class TFolderItem;

class TFolderNote : public TItemData {
 public:
  TFolderNote();
  toolkit::TBitmap fnIcon;
  QString fnNote;
  TFolderItem* fnFolderItem = nullptr;  // not owned: the card owns the note
  void Paint(controls::TCanvas& canvas) override;
  void MouseDown(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                 float Y) override;
  // Shows the note's text (plain text, never markup). Replaceable by tests.
  static std::function<void(const QString& Text)>& MessageBox();
};

class TFolderItem : public TItemData {
 public:
  TFolderItem();
  const char16_t* DefaultGroup() const override { return u"#Folders"; }
  toolkit::TBitmap fiBackground;        // GUI thread
  bool fiBackloaded = false;            // GUI thread
  TFolderNote* fiFolderNote = nullptr;  // child, owned by the tree

  void Paint(controls::TCanvas& canvas) override;
  void MouseDown(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                 float Y) override;
  void MouseDouble(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                   float Y) override;
  void ResizeToStyle(float WantedWidth, float WantedHeight, QRectF& Rect) override;
  void LoadSubitems() override;
  void ArrangeSubitems() override;
  // Reads the folder's theme: comment and cover (both halves of the folder
  // worker's work on a card).
  void Init(const TItemSnapshot& Snapshot) override;
  void CreateBackground(const TItemSnapshot& Snapshot) override;
  bool WantsPreview() const override { return idParentItem == nullptr; }
  // Shown as a card: its own style, and the thumbnail style of its group
  // (the card is a folder's thumbnail). Tiles, list and icons show it as
  // every other entry is shown.
  bool IsCard() const { return IsCardStyle(idStyle); }
  static bool IsCardStyle(TViewStyle Style) { return Style == vsSmartFolder || Style == vsThumb; }
  QRectF CaptionRect(bool* Centered = nullptr) const override;

  // The rows a card shows: sub-folders first, then files; at most five.
  static constexpr int MaxRows = 5;

 private:
  // The theme's cover, read by Init and shown by CreateBackground. Folder
  // worker only.
  toolkit::TBitmap fiCover;
  // Init looked for the cover (it does so for a card only): a card that
  // was shown otherwise at first looks again when it becomes a card.
  std::atomic<bool> fiCoverAsked{false};
};

class TGraphicItem : public TFileItem {
 public:
  TGraphicItem();
  const char16_t* DefaultGroup() const override { return u"#Graphics"; }
  toolkit::TBitmap giImage;  // GUI thread
  std::atomic<bool> Loading{false};

  void Paint(controls::TCanvas& canvas) override;
  void MouseDown(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                 float Y) override;
  void ResizeToStyle(float WantedWidth, float WantedHeight, QRectF& Rect) override;
  void LoadImage(tasks::TImageThread* ImageThread, const TItemSnapshot& Snapshot) override;
  bool WantsImage() const override { return idParentItem == nullptr; }
  QRectF CaptionRect(bool* Centered = nullptr) const override;
  // The type's icon on a thumbnail (local): a click on it opens the menu.
  QRectF BadgeRect() const;
  // Where the thumbnail goes inside an item of W x H: cropped to its top
  // part when taller than the item, centred otherwise. Source is the part of
  // the image drawn.
  static void ThumbnailPlacement(int ImageW, int ImageH, float W, float H, QRectF& Dest,
                                 QRectF& Source);
};

}  // namespace dizad::view
