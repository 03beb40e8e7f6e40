#pragma once
// The entry point of the audio tag module (dizad-audiotags.so), which holds
// the TagLib code and is loaded by readAudioTags when the first audio file is
// read: TagLib is a large library most starts never use.

#include "shell/audiotags.h"

#include <QString>

namespace dizad::shell {

// Reads the file open on Fd (a regular file; the module closes it), named
// Name for the choice of format by extension. True with Out filled, or false
// with Error saying why (without the path). Never throws.
using TReadAudioStream = bool(int Fd, const char* Name, TAudioTags* Out, QString* Error);

inline constexpr char kAudioModuleFile[] = "dizad-audiotags.so";
inline constexpr char kAudioModuleEntry[] = "dizad_read_audio_stream";

}  // namespace dizad::shell
