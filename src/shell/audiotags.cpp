#include "shell/audiotags.h"

#include "shell/audiotagsmodule.h"
#include "toolkit/filehandle.h"
#include "toolkit/filename.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace dizad::shell {

namespace {

struct TAudioModule {
  TReadAudioStream* Read = nullptr;
  QString Error;  // why there is no module; empty when Read is set
};

// The folder of the running executable, from the kernel's own record of it.
QByteArray executableDir() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
  if (n <= 0 || size_t(n) >= sizeof buf) return {};
  const QByteArray exe(buf, n);
  return exe.left(exe.lastIndexOf('/'));
}

// Installed, the module is in PREFIX/lib/dizad beside PREFIX/bin/dizad; in
// the build tree, where the program, the tests and the benchmarks each have
// their own folder, it is in the tree's modules folder. That folder is only
// looked at by programs inside the build tree.
TAudioModule loadModule() {
  TAudioModule module;
  const QByteArray exeDir = executableDir();
  QList<QByteArray> candidates;
  if (!exeDir.isEmpty()) candidates << exeDir + "/" DIZAD_MODULE_INSTALL_REL "/" + kAudioModuleFile;
  if (exeDir == DIZAD_BUILD_DIR || exeDir.startsWith(DIZAD_BUILD_DIR "/"))
    candidates << QByteArray(DIZAD_BUILD_DIR "/modules/") + kAudioModuleFile;
  QStringList failures;
  for (const QByteArray& file : candidates) {
    if (::access(file.constData(), F_OK) != 0) continue;
    void* handle = ::dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      failures << QString::fromLocal8Bit(::dlerror());
      continue;
    }
    module.Read = reinterpret_cast<TReadAudioStream*>(::dlsym(handle, kAudioModuleEntry));
    if (module.Read) return module;
    failures << toolkit::DecodeFileName(file) + QStringLiteral(" has no ") +
                    QLatin1String(kAudioModuleEntry);
  }
  if (failures.isEmpty())
    failures << QStringLiteral("%1 is not installed").arg(QLatin1String(kAudioModuleFile));
  module.Error =
      QStringLiteral("audio tags cannot be read: ") + failures.join(QStringLiteral("; "));
  return module;
}

const TAudioModule& audioModule() {
  static const TAudioModule module = loadModule();
  return module;
}

bool fail(QString* error, const QString& text) {
  if (error) *error = text;
  return false;
}

}  // namespace

bool readAudioTags(const QString& path, TAudioTags& out, QString* error) {
  out = TAudioTags();
  const QByteArray bytes = toolkit::LocalPathBytes(path);
  if (bytes.isEmpty()) return fail(error, path + QStringLiteral(": not a local file"));
  const TAudioModule& module = audioModule();
  if (!module.Read) return fail(error, path + QStringLiteral(": ") + module.Error);
  // A FIFO or device with an audio file's name would block TagLib's reads.
  QString why;
  toolkit::TFileHandle fd = toolkit::OpenRegularFile(bytes, why);
  if (!fd) return fail(error, path + QStringLiteral(": ") + why);
  QString reason;
  if (module.Read(fd.release(), bytes.constData(), &out, &reason)) return true;
  out = TAudioTags();
  return fail(error, path + QStringLiteral(": ") + reason);
}

}  // namespace dizad::shell
