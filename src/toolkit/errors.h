#pragma once
// Error types of the program. Every error the program raises itself carries a
// user-readable text; the top-level handler shows that text.

#include <QByteArray>
#include <QString>
#include <exception>
#include <type_traits>

namespace dizad::toolkit {

class TError : public std::exception {
 public:
  explicit TError(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()) {}
  const char* what() const noexcept override { return FUtf8.constData(); }
  const QString& Message() const { return FMessage; }

 private:
  QString FMessage;
  QByteArray FUtf8;
};

// A settings text that does not convert to the type asked for.
class EConvertError : public TError {
 public:
  using TError::TError;
};

// An index outside a list's bounds.
class EListError : public TError {
 public:
  using TError::TError;
};

// A file that cannot be read or written.
class EFileError : public TError {
 public:
  using TError::TError;
};

// Text of an error as shown to the user; "Unknown error" for anything that is
// not a std::exception.
QString exceptionMessage(std::exception_ptr error);

// The system's text for an errno value ("No such file or directory"). Any
// thread.
QString SystemErrorText(int error);

// Writes "Context: <text of the error being handled>" to the log. Call it
// inside a catch block. Any thread.
void logCurrentError(const QString& Context);

// Runs Fn and carries on whatever it throws: the error goes to the log as
// "Context: message" and the result is false. Context is a text, or a
// callable that makes it, so a text built from a path costs nothing unless an
// error came. For work whose failure must end neither its thread nor the loop
// it runs in (a worker's pass, a hand-over, one icon of a batch). Any thread.
template <typename TContext, typename TFn>
bool RunLogged(TContext&& Context, TFn&& Fn) {
  try {
    Fn();
    return true;
  } catch (...) {
    if constexpr (std::is_invocable_v<TContext>)
      logCurrentError(Context());
    else
      logCurrentError(Context);
    return false;
  }
}

}  // namespace dizad::toolkit
