#pragma once
// The skin: every bitmap and text font the program draws comes from here.
//
// TSmartSkin reads "ThemeData.dez" once, when it is created. Each INI section
// is a skin group (TSkinGroup); each "Image(id)" or "Font(id)" key of a
// section declares one element (TSkinData) of that group, an image with
// nine-slice margins and an outset, a font with its colour, or both when the
// two keys share the id. Controls then draw an element into a rectangle by
// naming it ("Items:Item.Group.Back", or group and element apart) and set a
// canvas's text font and colour by naming a font element.
//
// Lookups for drawing ignore letter case and walk on through every group of
// that name; the find/add operations and AssignFont compare exactly. All walks
// are linear: a skin has about a hundred elements.
//
// A broken entry (a value that is no integer, a picture the decoders refuse)
// is skipped and named in the log; the rest of the skin still loads, so a
// damaged skin file never keeps the program from starting.
//
// Loading on first use (TSkinLoad::OnFirstUse, the program's own skin): the
// file is read and every entry checked as above, but a picture is decoded
// only when something first draws it or asks for it (Picture()), so the
// window's first paint decodes the few dozen pictures it shows instead of all
// of them. A picture that then turns out broken, too large, or past the
// skin's budget is named in the log once and draws nothing; its element
// stays (empty), and it no longer falls back to a picture an earlier entry
// gave the same element.
//
// Display scale: all geometry (rectangles, margins, outsets, font sizes) is
// logical. A vector picture (SVG) keeps its bytes and is rasterised again at
// the device pixel ratio of whatever canvas it is drawn on, once per ratio
// and kept, so a window moved to a 2x screen shows it at 2x detail on its
// next paint. Raster pictures (PNG, JPEG, BMP) are drawn as they are.
//
// Ownership: the skin owns its groups, a group its elements, an element its
// bitmap, its rasterised forms and its font. GUI thread only; nothing is
// locked.
//
// Field prefixes: ss skin, sg group, sd element.

#include "core/paramstring.h"
#include "toolkit/bitmap.h"

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <deque>
#include <memory>
#include <vector>

namespace dizad::toolkit {
class TCanvas;
}

namespace dizad::skin {

// How an element's image fills a rectangle. Any other value draws nothing.
enum TResizeMode : quint8 {
  rmFull = 0,     // nine-slice: corners at natural size, edges and centre stretched
  rmStretch = 1,  // the whole image stretched to the rectangle
};

// Left, top, right and bottom extents: the nine-slice margins (pixels of the
// picture at its natural, 1x size, so logical units) and the outset (logical
// units) of an element.
struct TSkinBounds {
  float Left = 0;
  float Top = 0;
  float Right = 0;
  float Bottom = 0;
  bool operator==(const TSkinBounds&) const = default;
};

class TSmartSkin;

// One skin element: an image, a font, or both.
class TSkinData {
 public:
  QString sdID;
  // The picture's own bytes when it is drawn from vectors (empty for raster
  // pictures), and the decoder that reads them.
  mutable QByteArray sdVector;
  mutable QByteArray sdVectorFormat;
  QFont sdFont;  // the toolkit's default until a Font() entry
  quint32 sdFontColor = 0xFFFFFFFF;
  TSkinBounds sdMargins{10, 10, 10, 10};  // used in rmFull mode only
  TSkinBounds sdOffset;                   // outset of every destination rectangle
  TResizeMode sdMode = rmStretch;

  // The picture at natural size and ratio 1, decoded now when its skin loads
  // on first use and this is the first time it is needed; empty when the
  // element has none (or it could not be decoded).
  const toolkit::TBitmap& Picture() const;
  // Replaces the picture (a raster one: the vector bytes are dropped).
  void SetPicture(const toolkit::TBitmap& Picture);
  // Whether the element has a picture or one waiting to be decoded.
  bool HasPicture() const { return !sdPendingFile.isEmpty() || !sdImage.IsEmpty(); }

  // The picture to draw on a surface of the given device pixel ratio: for a
  // vector picture its rasterisation at natural size x ratio (made on first
  // use, then kept); Picture() for ratio 1, for raster pictures, and when the
  // vector picture cannot be rasterised (logged once).
  const toolkit::TBitmap& PictureAt(qreal Ratio) const;
  // How many rasterised forms are kept (for measuring memory).
  size_t ScaledCount() const { return sdScaled.size(); }
  // Forgets the rasterised forms and the composed nine-piece drawings (a
  // new picture was loaded); both are derived from the picture.
  void ClearScaled() const {
    sdScaled.clear();
    sdComposed.clear();
  }
  // How many composed nine-piece drawings are kept (at most
  // kComposedSizes).
  size_t ComposedCount() const { return sdComposed.size(); }
  static constexpr size_t kComposedSizes = 4;
  // On by default; off, nine pieces are drawn one by one every time (the
  // tests compare the two). GUI thread only.
  static void SetComposedDrawing(bool On);

  // Draws the image into ARect grown by the outset: stretched, or as nine
  // pieces (bottom-right, top-left, top-right, bottom-left corners, then the
  // top, left, right and bottom edges, then the centre), at full opacity with
  // smooth interpolation. Nothing is clamped: pieces that come out empty or
  // inverted when ARect is smaller than the margins are dropped by the canvas.
  // The picture is the one for the canvas's ratio; the corner pieces keep
  // their logical size and so come out at device resolution.
  // Nine pieces that land on whole device pixels, drawn with plain
  // source-over through a transform of at most the screen's scale, are
  // composed once per device size (items of one kind share theirs) and then
  // drawn with one blit: the same pixels, but for stretched edges, which may
  // differ by a level or two of 255.
  // UpdateScene changes nothing.
  void DrawTo(toolkit::TCanvas& Canvas, const QRectF& ARect, bool UpdateScene = false) const;
  // Draws through a pre-scaled copy in device pixels: when the rounded width
  // of ARect x the canvas's ratio, or that ratio, differs from CachedImage's,
  // CachedImage becomes the rounded device size of ARect at that ratio,
  // filled by Lanczos-resampling the whole picture for that ratio (slow, high
  // quality); then CachedImage is drawn into ARect with high-speed
  // interpolation. Ignores mode, margins and outset.
  void DrawTo(toolkit::TCanvas& Canvas, const QRectF& ARect, toolkit::TBitmap& CachedImage) const;

 private:
  friend class TSmartSkin;
  // Decodes the waiting picture, if any (GUI thread; the members are filled
  // from const calls).
  void resolve() const;
  // Takes a decoded picture, with the bytes of a vector one and their format
  // (both empty for a raster picture); nothing waits to be decoded after.
  void takePicture(toolkit::TBitmap Image, QByteArray Vector, QByteArray VectorFormat) const;

  mutable toolkit::TBitmap sdImage;  // natural size, ratio 1; empty until a picture loads
  // A picture file checked but not yet decoded, and the skin whose budget it
  // counts against.
  mutable QString sdPendingFile;
  const TSmartSkin* sdSkin = nullptr;
  // Rasterised forms of sdVector by ratio; a failed one is kept empty so it
  // is tried once. A deque, so a picture handed out stays where it is when
  // another ratio is added. GUI thread only (filled from const drawing calls).
  mutable std::deque<std::pair<qreal, toolkit::TBitmap>> sdScaled;
  // The nine pieces composed at one device size, premultiplied for a fast
  // blit; the oldest goes when a new size comes and kComposedSizes are kept.
  // GUI thread only.
  struct TComposed {
    QSize Size;  // device pixels
    qreal Ratio = 1;
    TSkinBounds Margins;
    QImage Image;
  };
  mutable std::vector<TComposed> sdComposed;
  mutable size_t sdComposedNext = 0;  // the entry a new size replaces when full
  void drawPieces(toolkit::TCanvas& Canvas, const QRectF& D, const toolkit::TBitmap& Picture) const;
  bool drawComposed(toolkit::TCanvas& Canvas, const QRectF& D,
                    const toolkit::TBitmap& Picture) const;
};

// One skin group: the elements of one section, in the order first met.
class TSkinGroup {
 public:
  explicit TSkinGroup(QString ID = QString());

  QString sgID;  // the section name as written in the file
  std::vector<std::unique_ptr<TSkinData>> sgDataList;

  // First element whose id equals DataID exactly.
  bool DataFind(const QString& DataID, TSkinData*& SkinData) const;
};

// When a skin's pictures are decoded: all while the file is read, or each
// when first needed.
enum class TSkinLoad : quint8 { Now, OnFirstUse };

class TSmartSkin {
 public:
  // Loads "ThemeData.dez:\" (the default skin under AppDir); a missing file
  // leaves the skin empty: every draw then draws nothing.
  explicit TSmartSkin(TSkinLoad When = TSkinLoad::Now);
  ~TSmartSkin();
  TSmartSkin(const TSmartSkin&) = delete;
  TSmartSkin& operator=(const TSmartSkin&) = delete;

  std::vector<std::unique_ptr<TSkinGroup>> ssDataList;
  core::TParamString ParamString;  // kept for skins that may use it; unused

  // Reads a skin file (a virtual or real path) into this skin. Entries add to
  // or refill what is there. Broken entries are logged and skipped.
  void Load(const QString& Path);

  // First group whose id equals GroupID exactly.
  bool GroupFind(const QString& GroupID, TSkinGroup*& SkinGroup) const;
  // Loads "ThemeDir:\" + Path into the element, creating group and element
  // (exact-case matching) when missing. A file that does not exist (or is
  // no regular file) gives nullptr and creates nothing; a file the decoders
  // refuse, a picture larger than a skin picture may be (more than 16384
  // pixels a side or 4096 x 4096 pixels in all), or one that would take the
  // pictures of the whole skin past twice that many pixels, raises
  // EFileError and creates nothing.
  TSkinData* AddImage(const QString& GroupID, const QString& DataID, const QString& Path);
  // Finds or creates the element (exact-case matching), loading nothing.
  TSkinData* AddFont(const QString& GroupID, const QString& DataID);
  // Applies one Image(...) entry: Path(file) Margins(Left[n] Top[n] Right[n]
  // Bottom[n]) Offset(...). A margin or offset that is no integer raises
  // EConvertError before anything changes.
  void LoadImage(const QString& GroupID, const QString& SkinID, const core::TParamString& Params);
  // Applies one Font(...) entry: Size(n) Name(family) Color(n) Bold(1)
  // Italic(1). A size or colour that is no integer raises EConvertError
  // before anything changes.
  void LoadFont(const QString& GroupID, const QString& FontID, const core::TParamString& Params);

  // The element drawing uses: group and element ids compared ignoring case,
  // the walk going on to later groups of the same name. nullptr when none.
  const TSkinData* FindData(const QString& GroupID, const QString& SkinID) const;
  // The element AssignFont uses (exact ids). nullptr when none.
  const TSkinData* FindFont(const QString& GroupID, const QString& FontID) const;

  // "Group:Element" (split at the first ":"; without one the group id is
  // empty and nothing is found), drawn into ARect. Unknown names draw nothing.
  void Draw(const QString& SkinID, toolkit::TCanvas& Canvas, const QRectF& ARect,
            bool UpdateScene = false) const;
  void Draw(const QString& GroupID, const QString& SkinID, toolkit::TCanvas& Canvas,
            const QRectF& ARect, bool UpdateScene = false) const;
  // The cached form (see TSkinData::DrawTo with CachedImage). The caller owns
  // the cache and keeps it for the next call.
  void Draw(const QString& GroupID, const QString& SkinID, toolkit::TCanvas& Canvas,
            const QRectF& ARect, toolkit::TBitmap& CachedImage) const;

  // Copies the font element's font into Dest.Font and its colour into
  // Dest.FillColor. Unknown names leave the canvas unchanged.
  void AssignFont(const QString& GroupID, const QString& FontID, toolkit::TCanvas& Dest) const;

 private:
  friend class TSkinData;
  TSkinData* findOrAdd(const QString& GroupID, const QString& DataID);
  // Pixels the decoded pictures hold, but Except's.
  qint64 heldPixels(const TSkinData* Except) const;
  // Decodes File into Data, after the checks AddImage names.
  void decodeInto(const TSkinData& Data, const QString& File) const;

  TSkinLoad ssLoad;
};

}  // namespace dizad::skin

namespace dizad {
// The program's one skin: made by the main window before any control and
// freed after the last one; every control draws through it. GUI thread only.
extern skin::TSmartSkin* SmartSkin;
}  // namespace dizad
