// A part of APITarvQorin that serves for the whole life of the process beside the tick.
#ifndef TARV_SERVICE_PROCESS_PART_H_
#define TARV_SERVICE_PROCESS_PART_H_

#include <optional>
#include <string>

namespace tarv::service {

// Such as the REST host: started before the service reports itself ready, stopped once the tick
// loop has ended.
class ProcessPart {
 public:
  virtual ~ProcessPart() = default;

  // Starts the part. False when the program cannot run without it; the program then ends with
  // failure.
  virtual bool Start() = 0;

  // Stops a started part. Called once, and only after a successful Start.
  virtual void Stop() = 0;

  // What a started part could not do and the service's log rows should say, once; nothing when
  // there is nothing to say.
  virtual std::optional<std::string> StartNote() const { return std::nullopt; }
};

}  // namespace tarv::service

#endif  // TARV_SERVICE_PROCESS_PART_H_
