// A small MessagePack writer for the request bodies of the history service: array headers, integers
// in their shortest form, float64 values (always float64, also for whole numbers) and str texts.
#pragma once

#include <cstdint>
#include <string>

namespace Vantir {

class MsgWriter {
 public:
  void Array(uint32_t count);
  void Int(int64_t v);
  void Float64(double v);
  void Text(const std::string& s);
  const std::string& Bytes() const { return out_; }

 private:
  void BigEndian(uint64_t v, int bytes);
  std::string out_;
};

}  // namespace Vantir
