// A task that a CPeriodicWorker runs on its thread.
#ifndef NORLEN_RESULT_PERIODIC_TASK_H_
#define NORLEN_RESULT_PERIODIC_TASK_H_

// The three calls a worker makes, all on the worker's thread. A negative status is failure,
// zero or more success. The worker never deletes a task, so the destructor is not part of this
// interface.
class IPeriodicTask {
 public:
  // Once, first. Failure ends the thread without any further call.
  virtual int OnStart() = 0;
  // Once per interval. Failure ends the loop; OnStop follows.
  virtual int OnTick() = 0;
  // Once, when the loop has ended; its status is not looked at.
  virtual int OnStop() = 0;

 protected:
  ~IPeriodicTask() = default;
};

#endif  // NORLEN_RESULT_PERIODIC_TASK_H_
