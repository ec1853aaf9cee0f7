// Writer of DIC streams (the S-57 object catalogue format) for tests.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Vantir::TestSupport {

struct DicObjectClass {
  int32_t code = 0;
  uint8_t kind = 0;
  uint8_t usageMask = 9;
  std::string acronym;
  std::string name;
  std::vector<std::pair<std::string, std::string>> translations;
};

struct DicAttribute {
  int32_t code = 0;
  uint8_t attributeSet = 0;
  uint8_t valueType = 0;
  uint8_t usageMask = 9;
  std::string acronym;
  std::string name;
  std::vector<std::pair<std::string, std::string>> translations;
};

std::vector<uint8_t> DicObjectClassBody(const DicObjectClass& c);
std::vector<uint8_t> DicAttributeBody(const DicAttribute& a);

// A whole stream: header (letters, fourth byte, version, counts) then the records. The counts
// default to the sizes of the lists; pass others to write lying headers.
std::vector<uint8_t> WriteDic(const std::vector<DicObjectClass>& classes, const std::vector<DicAttribute>& attributes,
                              int32_t version = 20170405, uint8_t fourthByte = 0);

}  // namespace Vantir::TestSupport
