#include "tasks/fileoperation.h"

// First cut: the contract only; the engine fills it in.

#include <atomic>

namespace dizad::tasks {

namespace {
std::atomic<quint64> nextId{1};
}  // namespace

struct TFileOperation::TImpl {
  std::vector<TOpDone> Done;
  std::vector<TOpFailure> Failures;
};

TFileOperation::TFileOperation(TOpKind Kind, QStringList Sources, QString TargetDir)
    : foId(nextId++),
      foKind(Kind),
      foSources(std::move(Sources)),
      foTargetDir(std::move(TargetDir)),
      foImpl(std::make_unique<TImpl>()) {}

TFileOperation::~TFileOperation() = default;

QString TFileOperation::Title() const {
  return {};
}
TOpProgress TFileOperation::Progress() const {
  return {};
}
TOpState TFileOperation::State() const {
  return TOpState::Waiting;
}
void TFileOperation::Pause() {}
void TFileOperation::Resume() {}
void TFileOperation::Cancel() {}
bool TFileOperation::Cancelled() const {
  return false;
}
const std::vector<TOpDone>& TFileOperation::Done() const {
  return foImpl->Done;
}
const std::vector<TOpFailure>& TFileOperation::Failures() const {
  return foImpl->Failures;
}
QString TFileOperation::Summary() const {
  return {};
}
void TFileOperation::Run() {}

struct TOperationQueue::TImpl {
  std::vector<std::unique_ptr<TFileOperation>> Ops;
};

TOperationQueue::TOperationQueue() : oqImpl(std::make_unique<TImpl>()) {}
TOperationQueue::~TOperationQueue() = default;

TFileOperation* TOperationQueue::Add(std::unique_ptr<TFileOperation> Operation) {
  oqImpl->Ops.push_back(std::move(Operation));
  return oqImpl->Ops.back().get();
}

std::vector<TFileOperation*> TOperationQueue::Operations() const {
  std::vector<TFileOperation*> ops;
  for (const auto& op : oqImpl->Ops) ops.push_back(op.get());
  return ops;
}

bool TOperationQueue::Busy() const {
  return !oqImpl->Ops.empty();
}

TOperationQueue& Operations() {
  static TOperationQueue queue;
  return queue;
}

}  // namespace dizad::tasks
