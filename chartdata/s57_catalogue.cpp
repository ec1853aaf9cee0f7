// DIC stream reader and lookups of the S-57 catalogue.
#include "chartdata/s57_catalogue.h"

#include <cstring>

#include "foundation/byte_cursor.h"
#include "foundation/reader.h"
#include "foundation/resource.h"

namespace Vantir {

namespace {

// Fills a catalogue of S-57 object classes and attributes from a binary stream and answers lookups
// by code or acronym. Load drops the old contents, checks the header, then takes the object class
// records followed by the attribute records. Each record is read whole into a buffer and picked
// apart by a ByteCursor. Two lists own the definitions, and four hash maps hold plain pointers to
// them. LoadObjectCatalogue fills the shared Instance, which ObjectCodeForAcronym queries.
constexpr int32_t kMaxRecordLength = 0x100000;

// A uint16 count of (locale, name) short-string pairs.
bool ReadTranslations(ByteCursor& body, std::map<std::string, std::string>* out) {
  uint16_t n = 0;
  if (!body.U16(n)) return false;
  std::string locale, name;
  for (uint16_t i = 0; i < n; ++i) {
    // A pair cut short fails the whole table; pairs already stored stay in the map, and Load then
    // discards the definition holding them.
    if (!body.ShortString(locale) || !body.ShortString(name)) return false;
    (*out)[locale] = name;  // a repeated locale keeps its last name
  }
  return true;
}

// Reads one length-prefixed record into `buffer` (reused from record to record). The buffer takes
// the bytes that arrive, not the length: a length the stream does not hold costs no more than them.
bool ReadRecord(IReader* source, std::vector<uint8_t>* buffer) {
  int32_t length = 0;
  // Zero, negative and over-limit lengths (more than 1,048,576 bytes) are refused before any of
  // the body is read.
  if (!ReadInt32(*source, length) || length < 1 || length > kMaxRecordLength) return false;
  return ReadBlock(*source, length, *buffer);
}

}  // namespace

S57Catalogue& S57Catalogue::Instance() {
  static S57Catalogue catalogue;
  return catalogue;
}

void S57Catalogue::Clear() {
  // The indexes go first, so they never hold pointers to definitions the lists have already freed.
  attributesByCode_.clear();
  attributesByAcronym_.clear();
  objectClassesByCode_.clear();
  objectClassesByAcronym_.clear();
  attributes_.clear();
  objectClasses_.clear();
}

bool S57Catalogue::Load(IReader* source) {
  if (source == nullptr || !source->IsOpen()) return false;
  Clear();

  auto fail = [this] {
    Clear();
    return false;
  };

  uint8_t header[8];
  // The fourth byte is not checked; the version follows it at offset 4.
  if (source->Read(header, 8) != 8 || header[0] != 'D' || header[1] != 'I' || header[2] != 'C') return fail();
  // The version is stored before any record is read, and Clear keeps it, so a later failure leaves
  // the new version beside empty lists.
  if (!ByteCursor(header, sizeof header, 4).I32(version_)) return fail();
  int32_t objectCount = 0, attributeCount = 0;
  if (!ReadInt32(*source, objectCount) || !ReadInt32(*source, attributeCount)) return fail();

  std::vector<uint8_t> buffer;
  for (int32_t i = 0; i < objectCount; ++i) {
    if (!ReadRecord(source, &buffer)) return fail();
    auto def = std::make_unique<ObjectClassDef>();
    ByteCursor body(buffer);
    // The reads must follow the stream's field order, as each one starts where the last ended.
    // Bytes left after the translations are ignored.
    if (!body.I32(def->code) || !body.U8(def->kind) || !body.U8(def->usageMask) || !body.ShortString(def->acronym) ||
        !body.ShortString(def->name) || !ReadTranslations(body, &def->translations)) {
      return fail();
    }
    // A repeated code or acronym fails the whole load, so each listed definition has exactly one
    // entry in either index.
    if (objectClassesByCode_.count(def->code) || objectClassesByAcronym_.count(def->acronym)) return fail();
    // Taken before the move, which leaves def null. The definition itself stays put on the heap
    // when the list grows, so the indexed pointers remain valid.
    ObjectClassDef* raw = def.get();
    objectClasses_.push_back(std::move(def));
    objectClassesByCode_[raw->code] = raw;
    objectClassesByAcronym_[raw->acronym] = raw;
  }
  for (int32_t i = 0; i < attributeCount; ++i) {
    if (!ReadRecord(source, &buffer)) return fail();
    auto def = std::make_unique<AttributeDef>();
    ByteCursor body(buffer);
    if (!body.I32(def->code) || !body.U8(def->attributeSet) || !body.U8(def->valueType) ||
        !body.U8(def->usageMask) || !body.ShortString(def->acronym) || !body.ShortString(def->name) ||
        !ReadTranslations(body, &def->translations)) {
      return fail();
    }
    // Only attributes are compared here, so an attribute may share its code with an object class.
    if (attributesByCode_.count(def->code) || attributesByAcronym_.count(def->acronym)) return fail();
    AttributeDef* raw = def.get();
    attributes_.push_back(std::move(def));
    attributesByCode_[raw->code] = raw;
    attributesByAcronym_[raw->acronym] = raw;
  }
  return true;
}

// The match is exact, including letter case. The result points into the catalogue and lasts until
// the next Clear or reload.
const AttributeDef* S57Catalogue::FindAttribute(const std::string& acronym) const {
  auto it = attributesByAcronym_.find(acronym);
  return it == attributesByAcronym_.end() ? nullptr : it->second;
}

const AttributeDef* S57Catalogue::FindAttributeByCode(int32_t code) const {
  auto it = attributesByCode_.find(code);
  return it == attributesByCode_.end() ? nullptr : it->second;
}

const ObjectClassDef* S57Catalogue::FindObjectClass(const std::string& acronym) const {
  auto it = objectClassesByAcronym_.find(acronym);
  return it == objectClassesByAcronym_.end() ? nullptr : it->second;
}

const ObjectClassDef* S57Catalogue::FindObjectClassByCode(int32_t code) const {
  auto it = objectClassesByCode_.find(code);
  return it == objectClassesByCode_.end() ? nullptr : it->second;
}

int32_t ObjectCodeForAcronym(const std::string& acronym) {
  const ObjectClassDef* def = S57Catalogue::Instance().FindObjectClass(acronym);
  return def ? def->code : 0;
}

bool LoadObjectCatalogue() {
  ResourceBlock block;
  // The file is tried only when the resource cannot be loaded; a resource that loads but does not
  // parse returns false at once.
  if (LoadModuleResource(&block, nullptr, u"IDR_VANTIR_DICT", u"VANTIR_RES")) {
    MemReader reader(block.Data(), block.Size());
    return S57Catalogue::Instance().Load(&reader);
  }
  std::string path = FindFallbackFile("vantir.dict");
  if (path.empty()) return false;
  FileReader reader;
  if (!reader.Open(path)) return false;
  return S57Catalogue::Instance().Load(&reader);
}

}  // namespace Vantir
