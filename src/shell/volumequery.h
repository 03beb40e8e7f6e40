#pragma once
// Volume queries off the GUI thread.
//
// Asking a volume for its size or file system blocks for as long as the
// volume does not answer: a dead network share holds statvfs for minutes, a
// phone behind gvfs holds the file-system query until it is unlocked. So a
// TVolumeQuery asks on a thread of its own and hands the answer to the GUI
// thread. When no answer came within the time limit, the caller hears that
// once (and one line is logged); an answer that comes later still arrives.
//
// Asking again while a question about the same root is still on its way
// asks nothing: the new query waits for that answer.
//
// The asking thread is detached (toolkit::RunDetached): nothing ever waits
// for it, so neither a folder that closes nor the end of the program waits
// for a hung volume. The thread shares one reference-counted state object
// with its query and hands its answer over with toolkit::QueueFromDetached,
// which drops it once the application object is gone.
//
// Start, Cancel and the destructor on the GUI thread; the callback runs on
// the GUI thread. Field prefix: vq.

#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

namespace dizad::shell {

// What a volume said about itself.
struct TVolumeAnswer {
  bool Answered = false;   // false: the time limit passed before any answer
  bool Ready = false;      // the volume answered a file-system query
  quint64 Total = 0;       // bytes of the volume
  quint64 FreeToUser = 0;  // bytes its user may still write
  QString FileSystem;      // "ext4", "vfat", "mtpfs" ...; empty when unknown
};

class TVolumeQuery {
 public:
  using TDone = std::function<void(const TVolumeAnswer& Answer)>;
  using TAsker = std::function<TVolumeAnswer(const QString& Root)>;

  // How long a volume may take before the caller hears of the timeout.
  static constexpr int DefaultTimeoutMs = 4000;

  // Starts asking about the volume at Root (a mount point or a URI). Done
  // runs on the GUI thread with the answer; when TimeoutMs pass first, it
  // runs with Answered false, and again if the answer comes after all.
  // Done never runs after Cancel or after the query is destroyed.
  static std::unique_ptr<TVolumeQuery> Start(const QString& Root, TDone Done,
                                             int TimeoutMs = DefaultTimeoutMs);
  ~TVolumeQuery();
  TVolumeQuery(const TVolumeQuery&) = delete;
  TVolumeQuery& operator=(const TVolumeQuery&) = delete;

  void Cancel();
  const QString& Root() const;

  // Asks the volume at Root and waits for it: its file system from the
  // mount table (or GIO for a URI) and its sizes from statvfs (or GIO's
  // file-system info). Ready is false when the sizes could not be read; a
  // URI that is not mounted is not mounted for the question. Any thread.
  static TVolumeAnswer AskVolume(const QString& Root);

  // What the query threads call; AskVolume unless a test replaced it. Read
  // on the GUI thread when a query starts.
  static TAsker& Asker();

  // How many questions went out so far (one thread each). A query of a root
  // whose question is still on its way waits for that answer instead of
  // asking again, so a volume that hangs holds one thread, not one per
  // query. Any thread.
  static int QuestionsAsked();

  struct TState;

 private:
  explicit TVolumeQuery(std::shared_ptr<TState> State);
  std::shared_ptr<TState> vqState;
};

}  // namespace dizad::shell
