// DIC stream writer.
#include "tests/support/dic_writer.h"

#include "tools/fixtures/le_bytes.h"

namespace Vantir::TestSupport {

namespace {
// Serialises object classes and attributes into one DIC byte stream: a header with version and
// both counts, then the classes, then the attributes. Each body is built in its own buffer first,
// because its size has to be written ahead of it. Bodies end with their translations, preceded by
// a 16-bit count, so a list may hold at most 65535.
void Translations(LeBytes* b, const std::vector<std::pair<std::string, std::string>>& t) {
  b->U16(static_cast<uint16_t>(t.size()));
  for (const auto& [locale, name] : t) b->Text(locale).Text(name);
}
}  // namespace

std::vector<uint8_t> DicObjectClassBody(const DicObjectClass& c) {
  LeBytes b;
  b.I32(c.code).U8(c.kind).U8(c.usageMask).Text(c.acronym).Text(c.name);
  Translations(&b, c.translations);
  return b.bytes;
}

std::vector<uint8_t> DicAttributeBody(const DicAttribute& a) {
  LeBytes b;
  b.I32(a.code).U8(a.attributeSet).U8(a.valueType).U8(a.usageMask).Text(a.acronym).Text(a.name);
  Translations(&b, a.translations);
  return b.bytes;
}

std::vector<uint8_t> WriteDic(const std::vector<DicObjectClass>& classes, const std::vector<DicAttribute>& attributes,
                              int32_t version, uint8_t fourthByte) {
  LeBytes b;
  b.U8('D').U8('I').U8('C').U8(fourthByte).I32(version);
  b.I32(static_cast<int32_t>(classes.size())).I32(static_cast<int32_t>(attributes.size()));
  for (const auto& c : classes) {
    auto body = DicObjectClassBody(c);
    // The size covers the body alone, not its own four bytes, so a reader can step from record to
    // record.
    b.I32(static_cast<int32_t>(body.size())).Raw(body);
  }
  for (const auto& a : attributes) {
    auto body = DicAttributeBody(a);
    b.I32(static_cast<int32_t>(body.size())).Raw(body);
  }
  return b.bytes;
}

}  // namespace Vantir::TestSupport
