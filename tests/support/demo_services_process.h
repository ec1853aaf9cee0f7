// The demo services (corvane-demo-services) as a child process of a test: started on a base folder
// with the committed demo charts and tied to the test's process, waited for until it reports its
// loopback ports, stopped at the end.
#pragma once

#include <cstdint>
#include <string>

namespace Vantir::Test {

class DemoServicesProcess {
 public:
  DemoServicesProcess() = default;
  ~DemoServicesProcess() { Stop(); }
  DemoServicesProcess(const DemoServicesProcess&) = delete;
  DemoServicesProcess& operator=(const DemoServicesProcess&) = delete;

  // Starts `program` on `base` (the demo world is prepared there) and waits for its report line.
  // False with the reason when it cannot start or does not report within a minute.
  bool Start(const std::string& program, const std::string& base, std::string* error);
  void Stop();
  // The report line ("... AIS server on 127.0.0.1:P, web host and services on 127.0.0.1:Q, ...").
  const std::string& Report() const { return report_; }

 private:
  int pid_ = -1;
  std::string report_;
};

}  // namespace Vantir::Test
