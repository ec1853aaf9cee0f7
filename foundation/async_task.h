// Background tasks: AsyncTask, whose Run step runs on a worker thread and whose Finish step runs
// on the user-interface thread, and TaskBase, a task whose steps are stored function objects.
#pragma once

#include <cstdint>
#include <functional>
#include <future>

namespace Vantir {

class TaskManager;

// A unit of background work, owned by the TaskManager from a successful Post until the manager
// deletes it. Run is called once on a worker; Finish at most once on the user-interface thread
// after Run has returned, and never when IsCancelled is true. TypeId, MaxConcurrent, IsSameAs,
// RequestCancel and IsCancelled are called under the manager's lock from any thread: they must
// be cheap, must not call the manager, and keep cancel state in an atomic.
class AsyncTask {
 public:
  AsyncTask() = default;
  virtual ~AsyncTask() = default;
  AsyncTask(const AsyncTask&) = delete;
  AsyncTask& operator=(const AsyncTask&) = delete;

  virtual int32_t TypeId() const { return 0; }
  // 0 means unlimited; otherwise compared as an unsigned number with the running count.
  virtual int32_t MaxConcurrent() const { return 0; }
  // True when `other` is non-null and of the same type.
  virtual bool IsSameAs(const AsyncTask* other) const { return other && other->TypeId() == TypeId(); }
  virtual void RequestCancel() {}
  virtual bool IsCancelled() const { return false; }
  // The work; an override catches whatever its work throws.
  virtual void Run() {}
  virtual void Finish() {}

  // Caller-defined sub-key within the type; 0 means "no key" in the manager's tests.
  int32_t Key() const { return key_; }
  void SetKey(int32_t key) { key_ = key; }

 private:
  friend class TaskManager;
  std::future<void> future_;  // set by the manager once the work is launched
  bool posted_ = false;       // guarded by the manager's lock
  int32_t key_ = 0;
};

// A task whose steps are function objects set by its creator or by a derived task. Unset steps
// behave as the AsyncTask defaults. `Context` is an untyped pointer for the owner; the task does
// not free it.
class TaskBase : public AsyncTask {
 public:
  TaskBase() = default;
  ~TaskBase() override = default;

  int32_t TypeId() const override { return typeId_; }
  int32_t MaxConcurrent() const override { return maxConcurrent_; }
  bool IsSameAs(const AsyncTask* other) const override {
    return sameAs_ ? sameAs_(other) : AsyncTask::IsSameAs(other);
  }
  void RequestCancel() override {
    if (cancelRequest_) cancelRequest_();
  }
  bool IsCancelled() const override { return cancelledTest_ ? cancelledTest_() : false; }
  void Run() override {
    if (work_) work_();
  }
  void Finish() override {
    if (finish_) finish_();
  }

  void SetTypeId(int32_t id) { typeId_ = id; }
  void SetMaxConcurrent(int32_t limit) { maxConcurrent_ = limit; }
  void SetSameAs(std::function<bool(const AsyncTask*)> f) { sameAs_ = std::move(f); }
  void SetCancelRequest(std::function<void()> f) { cancelRequest_ = std::move(f); }
  void SetCancelledTest(std::function<bool()> f) { cancelledTest_ = std::move(f); }
  void SetWork(std::function<void()> f) { work_ = std::move(f); }
  void SetFinish(std::function<void()> f) { finish_ = std::move(f); }
  void* Context() const { return context_; }
  void SetContext(void* context) { context_ = context; }

 private:
  int32_t typeId_ = 0;
  int32_t maxConcurrent_ = 0;
  std::function<bool(const AsyncTask*)> sameAs_;
  std::function<void()> cancelRequest_;
  std::function<bool()> cancelledTest_;
  std::function<void()> work_;
  std::function<void()> finish_;
  void* context_ = nullptr;
};

}  // namespace Vantir
