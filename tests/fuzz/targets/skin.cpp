// Skins: a skin folder from anywhere (one a user downloaded) loads without
// harm, whatever its file and pictures hold, and its elements draw.
//
// Input: two 16-bit little-endian lengths, then that many bytes of the first
// picture ("a.png") and of the second ("b.bmp"; none when its length is 0),
// then the skin file. They are written into a program folder's Data/Theme/,
// the skin is loaded as the program loads it, and every element (up to a
// bound) is drawn onto a small bitmap in rectangles of several shapes, through
// the picture cache too, and its font assigned.

#include "fuzzsupport.h"

#include "core/virtualpath.h"
#include "skin/smartskin.h"
#include "toolkit/bitmap.h"
#include "toolkit/canvas.h"
#include "toolkit/memo.h"

#include <QRectF>

using namespace dizad;

namespace {

// Rectangles as controls ask for them: fitting, smaller than the margins,
// partly outside, fractional and empty.
const QRectF kRects[] = {
    {0, 0, 32, 32}, {4, 4, 6, 5}, {-3, 20, 40, 1.5}, {10.25, 3.5, 17.5, 9.75}, {5, 5, 0, 0},
};

// Draws the first elements of the skin into every rectangle, plain and
// through a cache, and assigns their fonts.
void drawEverything(const skin::TSmartSkin& skin) {
  toolkit::TBitmap target(32, 32);
  toolkit::TCanvas& canvas = target.Canvas();
  FUZZ_EXPECT(canvas.BeginScene(), QStringLiteral("no scene"));
  int drawn = 0;
  for (const auto& group : skin.ssDataList) {
    for (const auto& element : group->sgDataList) {
      if (++drawn > 24) break;
      // Resampling for the cache costs time in proportion to the picture's
      // pixels, seconds under the sanitizers for the largest pictures a skin
      // may hold: only small ones go through it here.
      const bool small = qint64(element->Picture().Width()) * element->Picture().Height() <= 65536;
      for (const QRectF& rect : kRects) {
        skin.Draw(group->sgID, element->sdID, canvas, rect);
        if (!small) continue;
        toolkit::TBitmap cache;
        skin.Draw(group->sgID, element->sdID, canvas, rect, cache);
        // A second draw through a filled cache of the same width uses it as it is.
        skin.Draw(group->sgID, element->sdID, canvas, rect, cache);
      }
      skin.Draw(group->sgID + QLatin1Char(':') + element->sdID, canvas, kRects[0]);
      skin.AssignFont(group->sgID, element->sdID, canvas);
    }
  }
  canvas.EndScene();
  FUZZ_EXPECT(target.Width() == 32 && target.Height() == 32,
              QStringLiteral("%1 x %2").arg(target.Width()).arg(target.Height()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::TInput input(data, size);
  const quint16 firstLength = input.TakeU16();
  const quint16 secondLength = input.TakeU16();
  const QByteArray first = input.Take(firstLength);
  const QByteArray second = input.Take(secondLength);
  const QByteArray skinFile = input.Rest();

  // "ThemeData.dez:\" and "ThemeDir:\" name files below AppDir: a program
  // folder in the scratch folder.
  core::setAppDir(fuzz::scratchDir() + QStringLiteral("/program"));
  fuzz::writeScratchFile(QStringLiteral("program/Data/Theme/ThemeData.dez"), skinFile);
  fuzz::writeScratchFile(QStringLiteral("program/Data/Theme/a.png"), first);
  if (second.isEmpty()) {
    fuzz::removeScratchFile(QStringLiteral("program/Data/Theme/b.bmp"));
  } else {
    fuzz::writeScratchFile(QStringLiteral("program/Data/Theme/b.bmp"), second);
  }

  // The skin logs every entry it skips; the log is the program's, kept for
  // its lifetime, and would otherwise grow with every input.
  toolkit::LogMemo().Clear();
  // Both ways of loading: every picture decoded with the file, and each on
  // its first draw, as the program's own skin is.
  for (const skin::TSkinLoad when : {skin::TSkinLoad::Now, skin::TSkinLoad::OnFirstUse}) {
    const skin::TSmartSkin skin(when);
    drawEverything(skin);
  }
  return 0;
}
