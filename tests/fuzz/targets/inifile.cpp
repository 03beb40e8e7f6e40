// The INI reader and writer: whatever a file holds, writing a value loses
// nothing else, and what was written reads back.
//
// The input is the file. It is read, then changed by single writes, and after
// each write a fresh reader must see exactly what the first one saw, plus the
// one change:
//  - a few existing values written back unchanged (for the single-byte
//    encodings every byte outside the written line must stay as it was);
//  - a value changed, and a new key added to an existing or a new section,
//    the text taken from the file's first line;
//  - one key deleted.

#include "fuzzsupport.h"

#include "core/inifile.h"
#include "toolkit/errors.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <utility>

using dizad::core::TIniFile;
using TEncoding = TIniFile::TEncoding;

namespace {

// What a reader sees: sections in order, each with its keys and values in order.
struct TKeyValue {
  QString Name;
  QString Value;
  bool operator==(const TKeyValue&) const = default;
};
struct TSectionView {
  QString Name;
  QList<TKeyValue> Keys;
  bool operator==(const TSectionView&) const = default;
};
using TView = QList<TSectionView>;

TView viewOf(const TIniFile& ini) {
  TView view;
  for (const QString& section : ini.ReadSections()) {
    TSectionView s{section, {}};
    const QStringList names = ini.ReadSection(section);
    const QStringList lines = ini.ReadSectionValues(section);
    FUZZ_EXPECT(names.size() == lines.size(), section);
    for (qsizetype i = 0; i < names.size(); ++i) {
      const QString value = ini.ReadString(section, names[i], QStringLiteral("<missing>"));
      FUZZ_EXPECT(lines[i] == names[i] + QLatin1Char('=') + value, lines[i]);
      FUZZ_EXPECT(ini.ValueExists(section, names[i]), names[i]);
      s.Keys.append({names[i], value});
    }
    FUZZ_EXPECT(ini.SectionExists(section), section);
    view.append(s);
  }
  return view;
}

QString describe(const TView& view) {
  QString out;
  for (const TSectionView& s : view) {
    out += QStringLiteral("\n  [%1]").arg(s.Name);
    for (const TKeyValue& k : s.Keys) out += QStringLiteral("\n    %1=%2").arg(k.Name, k.Value);
  }
  return out;
}

void expectSame(const TView& expected, const TView& seen, const QString& after) {
  FUZZ_EXPECT(seen == expected, after + QStringLiteral("\nexpected:") + describe(expected) +
                                    QStringLiteral("\nseen:") + describe(seen));
}

// Sections and keys are found ignoring letter case, as the reader does.
qsizetype sectionIndex(const TView& view, const QString& name) {
  for (qsizetype i = 0; i < view.size(); ++i)
    if (view[i].Name.toLower() == name.trimmed().toLower()) return i;
  return -1;
}
qsizetype keyIndex(const TSectionView& section, const QString& name) {
  for (qsizetype i = 0; i < section.Keys.size(); ++i)
    if (section.Keys[i].Name.toLower() == name.trimmed().toLower()) return i;
  return -1;
}

// The view after WriteString(section, key, value).
TView withWrite(TView view, const QString& section, const QString& key, const QString& value) {
  QString stored = value;
  stored.replace(QLatin1String("\r\n"), QLatin1String(" "));
  stored.replace(QLatin1Char('\r'), QLatin1Char(' '));
  stored.replace(QLatin1Char('\n'), QLatin1Char(' '));
  stored = stored.trimmed();
  qsizetype s = sectionIndex(view, section);
  if (s < 0) {
    view.append({section.trimmed(), {}});
    s = view.size() - 1;
  }
  const qsizetype k = keyIndex(view[s], key);
  if (k >= 0) {
    view[s].Keys[k].Value = stored;  // the line keeps its key's spelling
  } else {
    view[s].Keys.append({key.trimmed(), stored});
  }
  return view;
}

bool singleByte(TEncoding encoding) {
  return encoding == TEncoding::Utf8 || encoding == TEncoding::Utf8Bom ||
         encoding == TEncoding::Latin1;
}

// Writing a value back unchanged touches only its own line: the bytes that
// differ lie inside one line in both versions.
void expectOneLineChanged(const QByteArray& before, const QByteArray& after) {
  qsizetype prefix = 0;
  while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
    ++prefix;
  qsizetype suffix = 0;
  while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
         before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
    ++suffix;
  const auto hasBreak = [](QByteArrayView bytes) {
    return bytes.contains('\n') || bytes.contains('\r');
  };
  const QByteArrayView changedBefore =
      QByteArrayView(before).sliced(prefix, before.size() - prefix - suffix);
  const QByteArrayView changedAfter =
      QByteArrayView(after).sliced(prefix, after.size() - prefix - suffix);
  FUZZ_EXPECT(
      !hasBreak(changedBefore) && !hasBreak(changedAfter),
      QStringLiteral("before %1\nafter  %2")
          .arg(QString::fromLatin1(before.toHex(' ')), QString::fromLatin1(after.toHex(' '))));
}

QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One write through writer, then the check that a fresh reader and the writer
// itself both see expected.
template <typename Write>
void writeAndCheck(TIniFile& writer, const TView& expected, const QString& what, Write write) {
  try {
    write();
  } catch (const dizad::toolkit::TError& e) {
    FUZZ_EXPECT(false, what + QStringLiteral(" raised ") + e.Message());
  }
  expectSame(expected, viewOf(TIniFile(writer.FileName())),
             what + QStringLiteral(", fresh reader"));
  expectSame(expected, viewOf(writer), what + QStringLiteral(", writer"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString file = dizad::fuzz::writeScratchFile(QStringLiteral("fuzz.ini"), bytes);
  TIniFile ini(file);
  TView view = viewOf(ini);
  // Which keys and sections the writes pick.
  quint64 pick = dizad::fuzz::stableHash(bytes);
  const auto choose = [&pick](qsizetype count) {
    const qsizetype chosen = qsizetype(pick % quint64(count));
    pick /= quint64(count);
    return chosen;
  };

  // Existing values written back unchanged.
  QList<std::pair<QString, TKeyValue>> rewrites;
  for (const TSectionView& s : view)
    for (const TKeyValue& k : s.Keys)
      if (rewrites.size() < 3) rewrites.append({s.Name, k});
  for (const auto& rewrite : rewrites) {
    const QString& section = rewrite.first;
    const TKeyValue& key = rewrite.second;
    const QByteArray before = fileBytes(file);
    writeAndCheck(ini, view, QStringLiteral("rewrite [%1] %2").arg(section, key.Name),
                  [&] { ini.WriteString(section, key.Name, key.Value); });
    if (singleByte(ini.Encoding())) expectOneLineChanged(before, fileBytes(file));
  }

  // New text from the file's first line: as UTF-8, or as single bytes in
  // reverse order, so that a single-byte file yields text its own bytes do not
  // hold.
  dizad::fuzz::TInput input(data, size);
  QByteArray firstLine = input.TakeLine().left(48);
  QString text;
  if (choose(2) == 0) {
    text = QString::fromUtf8(firstLine);
  } else {
    std::reverse(firstLine.begin(), firstLine.end());
    text = QString::fromLatin1(firstLine);
  }

  // A changed value.
  if (!view.isEmpty()) {
    const TSectionView& s = view[choose(view.size())];
    if (!s.Keys.isEmpty()) {
      const TKeyValue& k = s.Keys[choose(s.Keys.size())];
      const TView expected = withWrite(view, s.Name, k.Name, text);
      writeAndCheck(ini, expected, QStringLiteral("change [%1] %2").arg(s.Name, k.Name),
                    [&] { ini.WriteString(s.Name, k.Name, text); });
      view = expected;
    }
  }

  // A new key, in an existing section or a new one.
  {
    const qsizetype si = choose(view.size() + 1);
    const QString section = si < view.size() ? view[si].Name : QStringLiteral("Fuzz Section");
    const QString key = QStringLiteral("FuzzKey%1").arg(choose(4));
    const QString value = text + QStringLiteral(" added");
    const TView expected = withWrite(view, section, key, value);
    writeAndCheck(ini, expected, QStringLiteral("add [%1] %2").arg(section, key),
                  [&] { ini.WriteString(section, key, value); });
    view = expected;
  }

  // A key deleted: it goes, and nothing else changes, except that a later key
  // of the same name in that section, which the deleted one hid, now shows.
  {
    const qsizetype si = choose(view.size());
    const TSectionView& s = view[si];
    if (!s.Keys.isEmpty()) {
      const qsizetype ki = choose(s.Keys.size());
      const QString name = s.Keys[ki].Name;
      const QString what = QStringLiteral("delete [%1] %2").arg(s.Name, name);
      try {
        ini.DeleteKey(s.Name, name);
      } catch (const dizad::toolkit::TError& e) {
        FUZZ_EXPECT(false, what + QStringLiteral(" raised ") + e.Message());
      }
      TView seen = viewOf(TIniFile(file));
      expectSame(viewOf(ini), seen, what + QStringLiteral(", writer"));
      FUZZ_EXPECT(si < seen.size(), what + describe(seen));
      const qsizetype uncovered = keyIndex(seen[si], name);
      if (uncovered >= 0) seen[si].Keys.remove(uncovered);
      TView expected = view;
      expected[si].Keys.remove(ki);
      expectSame(expected, seen, what);
    }
  }
  return 0;
}
