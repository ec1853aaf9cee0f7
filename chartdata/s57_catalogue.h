// The S-57 object-class and attribute catalogue: names the numeric codes that chart cells store,
// read once from a DIC stream (the embedded "vantir.dict").
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Vantir {

class IReader;

struct ObjectClassDef {
  int32_t code = 0;
  uint8_t kind = 0;  // 0 geographic, 1 meta, 2 collection, 3 cartographic
  uint8_t usageMask = 0;
  std::string acronym;
  std::string name;
  std::map<std::string, std::string> translations;  // locale -> name
};

struct AttributeDef {
  int32_t code = 0;
  uint8_t attributeSet = 0;  // 0 feature, 1 national, 2 spatial
  uint8_t valueType = 0;     // 0 E, 1 L, 2 F, 3 I, 4 A, 5 S
  uint8_t usageMask = 0;
  std::string acronym;
  std::string name;
  std::map<std::string, std::string> translations;
};

// Owns every definition; the indexes point into the owned lists. Written only by Load (at engine
// start, before the render thread runs); read without a lock afterwards from any thread.
class S57Catalogue {
 public:
  S57Catalogue() = default;
  ~S57Catalogue() { Clear(); }
  S57Catalogue(const S57Catalogue&) = delete;
  S57Catalogue& operator=(const S57Catalogue&) = delete;

  // The process-wide catalogue, created empty on first use.
  static S57Catalogue& Instance();

  // Reads one DIC stream. A null or closed source leaves the catalogue untouched; any other
  // failure leaves it empty. True when every record was taken.
  bool Load(IReader* source);
  // Frees every definition and empties the lists and indexes; the version stays.
  void Clear();

  const AttributeDef* FindAttribute(const std::string& acronym) const;
  const AttributeDef* FindAttributeByCode(int32_t code) const;
  const ObjectClassDef* FindObjectClass(const std::string& acronym) const;
  const ObjectClassDef* FindObjectClassByCode(int32_t code) const;

  int32_t Version() const { return version_; }
  const std::vector<std::unique_ptr<AttributeDef>>& Attributes() const { return attributes_; }
  const std::vector<std::unique_ptr<ObjectClassDef>>& ObjectClasses() const { return objectClasses_; }

 private:
  int32_t version_ = 0;
  std::vector<std::unique_ptr<AttributeDef>> attributes_;
  std::unordered_map<int32_t, AttributeDef*> attributesByCode_;
  std::unordered_map<std::string, AttributeDef*> attributesByAcronym_;
  std::vector<std::unique_ptr<ObjectClassDef>> objectClasses_;
  std::unordered_map<int32_t, ObjectClassDef*> objectClassesByCode_;
  std::unordered_map<std::string, ObjectClassDef*> objectClassesByAcronym_;
};

// Code of the object class with that acronym in the process-wide catalogue; 0 when none.
int32_t ObjectCodeForAcronym(const std::string& acronym);

// Loads the process-wide catalogue from the embedded resource "IDR_VANTIR_DICT" (type
// "VANTIR_RES"), or from the file "vantir.dict" beside the program when the resource is missing.
bool LoadObjectCatalogue();

}  // namespace Vantir
