#pragma once
// Holders for the GLib values the program receives with ownership: strings
// (freed with g_free) and errors (freed with g_error_free). GObjects have
// their own holder in gobjectptr.h.
//
// Both are move-only and free what they hold exactly once. out() hands GLib
// the address to write a result into, after freeing what was held, so one
// holder can serve several calls in a row. Not synchronised: a holder belongs
// to one thread at a time. Any thread.

#include <glib.h>

#include <QString>
#include <utility>

namespace dizad::toolkit {

// A string GLib allocated for us.
class TGString {
 public:
  TGString() noexcept = default;
  // Adopts text (which may be null).
  explicit TGString(gchar* text) noexcept : FText(text) {}
  TGString(TGString&& other) noexcept : FText(std::exchange(other.FText, nullptr)) {}
  TGString& operator=(TGString&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  TGString(const TGString&) = delete;
  TGString& operator=(const TGString&) = delete;
  ~TGString() { reset(); }

  const gchar* get() const noexcept { return FText; }
  explicit operator bool() const noexcept { return FText != nullptr; }
  gchar* release() noexcept { return std::exchange(FText, nullptr); }
  void reset(gchar* text = nullptr) noexcept {
    gchar* old = std::exchange(FText, text);
    if (old != text) g_free(old);
  }
  // For a call that returns its string through a gchar** parameter.
  gchar** out() noexcept {
    reset();
    return &FText;
  }

  // The text as UTF-8 (URIs, display names, content types); empty when null.
  QString Text() const { return FText ? QString::fromUtf8(FText) : QString(); }
  // The text as a file name or local path: bytes that are not UTF-8 are kept
  // the way DecodeFileName (filename.h) keeps them. Empty when null.
  QString FileName() const;

 private:
  gchar* FText = nullptr;
};

// An error a GLib call reported through its GError** parameter.
class TGError {
 public:
  TGError() noexcept = default;
  TGError(TGError&& other) noexcept : FError(std::exchange(other.FError, nullptr)) {}
  TGError& operator=(TGError&& other) noexcept {
    if (this != &other) {
      reset();
      FError = std::exchange(other.FError, nullptr);
    }
    return *this;
  }
  TGError(const TGError&) = delete;
  TGError& operator=(const TGError&) = delete;
  ~TGError() { reset(); }

  // Pass to a call that may fail: GLib writes the new error there.
  GError** out() noexcept {
    reset();
    return &FError;
  }
  const GError* get() const noexcept { return FError; }
  explicit operator bool() const noexcept { return FError != nullptr; }
  bool Matches(GQuark domain, gint code) const noexcept {
    return g_error_matches(FError, domain, code);
  }
  // The error's message; empty when there is no error.
  QString Message() const {
    return FError && FError->message ? QString::fromUtf8(FError->message) : QString();
  }
  void reset() noexcept { g_clear_error(&FError); }

 private:
  GError* FError = nullptr;
};

}  // namespace dizad::toolkit
