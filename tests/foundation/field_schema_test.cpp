// Column schema naming rules and the conversions of tagged field values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "foundation/field_schema.h"

using namespace Vantir;

namespace {

// Checks a list of named, typed columns and the tagged values that go with such columns. The
// schema tests add names and then look at both the stored spelling and the index found for it,
// which exposes the renaming rules. The value tests set one kind of content and read it back as
// integer, double, text and raw bytes, so the tag decides how each conversion behaves. Names
// returns the columns in the order they were added, which is also their index order.
std::vector<std::string> Names(const FieldSchema& s) {
  std::vector<std::string> out;
  for (const auto& f : s.Fields()) out.push_back(f->name);
  return out;
}

}  // namespace

TEST(FieldSchema, ClashingEmptyAndReservedNamesGetSuffixes) {
  FieldSchema s;
  // Names are compared without regard to case, and a clash takes the lowest free number. "NAME"
  // becomes NAME_0, so the next "name" finds _0 taken and becomes name_1, and the later "name_1"
  // then becomes name_1_0. Empty names and the reserved vantir names get a suffix even when
  // nothing clashes.
  const char* added[] = {"Name", "NAME", "name", "", "", "VANTIR_ID", "vantir_x1", "Vantir_X1", "Depth", "name_1"};
  // AddField renames instead of refusing, so it returns true even for a duplicate. A caller that
  // needs the final name must read it back.
  for (const char* n : added) EXPECT_TRUE(s.AddField(n, kFieldText));
  EXPECT_EQ(Names(s), (std::vector<std::string>{"Name", "NAME_0", "name_1", "_0", "_1", "VANTIR_ID_0", "vantir_x1_0",
                                                "Vantir_X1_1", "Depth", "name_1_0"}));
  struct Lookup {
    const char* name;
    int32_t index;
  } lookups[] = {{"name", 0},  {"Name_0", 1},      {"NAME_1", 2},      {"_0", 3}, {"vantir_id", -1},
                 {"DEPTH", 8}, {"Dept", -1},       {"vantir_x1_1", 7}, {"", -1},  {"NAME_1_0", 9}};
  // Lookup ignores case but needs the whole stored name. "Dept" does not match Depth, and
  // "vantir_id" is not found because it was stored with its suffix.
  for (const auto& l : lookups) EXPECT_EQ(s.IndexOf(l.name), l.index) << l.name;
  EXPECT_EQ(s.FieldCount(), 10);
  EXPECT_EQ(s.FieldAt(8)->type, kFieldText);
  // Index 10 is one past the last field; out-of-range indexes give null.
  EXPECT_EQ(s.FieldAt(10), nullptr);
  EXPECT_EQ(s.FieldAt(-1), nullptr);
}

TEST(FieldSchema, AddFieldInfoSharesTheDescriptorAndRefusesDuplicates) {
  FieldSchema s;
  ASSERT_TRUE(s.AddField("A", kFieldInt32));
  // The different type shows that the refused descriptor did not replace the existing one. Unlike
  // AddField, this path refuses a clash, because renaming would change an object the caller also
  // holds.
  auto a = std::make_shared<FieldInfo>("a", kFieldDouble);
  EXPECT_FALSE(s.AddFieldInfo(a));
  EXPECT_FALSE(s.AddFieldInfo(nullptr));
  EXPECT_EQ(s.FieldCount(), 1);
  EXPECT_EQ(s.FieldAt(0)->type, kFieldInt32);

  // Reserved names pass unchanged through this path.
  auto id = std::make_shared<FieldInfo>("VANTIR_ID", kFieldInt64);
  EXPECT_TRUE(s.AddFieldInfo(id));
  EXPECT_EQ(s.FieldAt(1), id);  // the same object, not a copy
  EXPECT_EQ(s.IndexOf("vantir_id"), 1);

  s.Clear();
  EXPECT_EQ(s.FieldCount(), 0);
  EXPECT_EQ(s.IndexOf("a"), -1);
  // Clear also frees the names: the descriptor refused above is now accepted and gets index 0.
  EXPECT_TRUE(s.AddFieldInfo(a));
  EXPECT_EQ(s.IndexOf("A"), 0);
}

TEST(FieldValue, NumericConversionsByTag) {
  struct Case {
    const char* what;
    FieldValue v;
    int32_t i;
    int64_t i64;
    double d;
    const char* text;
  };
  // Builds a finished value inside the table by running one setter on a fresh FieldValue.
  auto make = [](auto setter) {
    FieldValue v;
    setter(v);
    return v;
  };
  // The integer rules differ by tag. An int64 keeps its low 32 bits, so 4294967297 becomes 1,
  // while a double or text that is too large stops at the limit. Doubles round halves away from
  // zero, so 2.5 gives 3 and -2.5 gives -3, but the text "-7.75" is cut to -7. Doubles are written
  // with six significant digits, so their text can lose precision.
  const Case cases[] = {
      {"int32", make([](FieldValue& v) { v.SetInt(-42); }), -42, -42, -42.0, "-42"},
      {"int64 2^32+1", make([](FieldValue& v) { v.SetInt64(4294967297LL); }), 1, 4294967297LL, 4294967297.0,
       "4294967297"},
      {"int64 negative", make([](FieldValue& v) { v.SetInt64(-5); }), -5, -5, -5.0, "-5"},
      {"double 2.5", make([](FieldValue& v) { v.SetDouble(2.5); }), 3, 3, 2.5, "2.5"},
      {"double -2.5", make([](FieldValue& v) { v.SetDouble(-2.5); }), -3, -3, -2.5, "-2.5"},
      {"double 2.4999", make([](FieldValue& v) { v.SetDouble(2.4999); }), 2, 2, 2.4999, "2.4999"},
      {"double 0.1", make([](FieldValue& v) { v.SetDouble(0.1); }), 0, 0, 0.1, "0.1"},
      {"double 12345678", make([](FieldValue& v) { v.SetDouble(12345678.0); }), 12345678, 12345678, 12345678.0,
       "1.23457e+07"},
      {"double too big", make([](FieldValue& v) { v.SetDouble(1e300); }), INT32_MAX, INT64_MAX, 1e300, "1e+300"},
      {"text spaces 42abc", make([](FieldValue& v) { v.SetText("  42abc"); }), 42, 42, 42.0, "  42abc"},
      {"text abc", make([](FieldValue& v) { v.SetText("abc"); }), 0, 0, 0.0, "abc"},
      {"text empty", make([](FieldValue& v) { v.SetText(""); }), 0, 0, 0.0, ""},
      {"text -7.75", make([](FieldValue& v) { v.SetText("-7.75"); }), -7, -7, -7.75, "-7.75"},
      {"text huge", make([](FieldValue& v) { v.SetText("99999999999999999999"); }), INT32_MAX, INT64_MAX, 1e20,
       "99999999999999999999"},
      {"bool true", make([](FieldValue& v) { v.SetBool(true); }), 1, 1, 1.0, "TRUE"},
      {"bool false", make([](FieldValue& v) { v.SetBool(false); }), 0, 0, 0.0, "FALSE"},
      {"none", FieldValue(), 0, 0, 0.0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.v.ToInt(), c.i);
    EXPECT_EQ(c.v.ToInt64(), c.i64);
    EXPECT_DOUBLE_EQ(c.v.ToDouble(), c.d);
    EXPECT_EQ(c.v.ToText(), c.text);
  }
  // NaN has no integer value and cannot be rounded or limited, so both conversions give 0.
  FieldValue nan;
  nan.SetDouble(std::nan(""));
  EXPECT_EQ(nan.ToInt(), 0);
  EXPECT_EQ(nan.ToInt64(), 0);
}

TEST(FieldValue, BlobsConvertOnlyAtTheirExactWidths) {
  FieldValue three;
  // Three bytes match no number width, so the numeric results are 0, while the text form still
  // shows the bytes in hexadecimal.
  three.SetBlob(std::vector<uint8_t>{0x0a, 0xBC, 0x00});
  EXPECT_EQ(three.ToInt(), 0);
  EXPECT_EQ(three.ToInt64(), 0);
  EXPECT_EQ(three.ToDouble(), 0.0);
  EXPECT_EQ(three.ToText(), "0X0ABC00");

  FieldValue four;
  // The bytes are taken in memory order, lowest first, so 78 56 34 12 reads as 0x12345678. ToInt
  // needs exactly four bytes and ToInt64 exactly eight; neither widens nor narrows a blob.
  four.SetBlob(std::vector<uint8_t>{0x78, 0x56, 0x34, 0x12});
  EXPECT_EQ(four.ToInt(), 0x12345678);
  EXPECT_EQ(four.ToInt64(), 0);

  FieldValue eight;
  const double pi = 3.141592653589793;
  uint8_t bytes[8];
  std::memcpy(bytes, &pi, 8);
  eight.SetBlob(bytes, 8);
  EXPECT_EQ(eight.ToDouble(), pi);
  EXPECT_EQ(eight.ToInt(), 0);
  // The blob does not record what its eight bytes were, so the same bits serve as a double or as a
  // 64-bit integer.
  int64_t as_int;
  std::memcpy(&as_int, &pi, 8);
  EXPECT_EQ(eight.ToInt64(), as_int);

  FieldValue empty;
  // An empty blob is still a value: it keeps the blob tag and a non-null address, unlike an unset
  // value.
  empty.SetBlob(nullptr, 0);
  EXPECT_EQ(empty.Tag(), kFieldBlob);
  EXPECT_EQ(empty.ToText(), "");
  int32_t n = -1;
  EXPECT_NE(empty.RawBytes(&n), nullptr);  // present, empty
  EXPECT_EQ(n, 0);
}

TEST(FieldValue, RawBytesAndReplacingValues) {
  FieldValue v;
  int32_t n = -1;
  EXPECT_EQ(v.RawBytes(&n), nullptr);
  EXPECT_EQ(n, 0);

  v.SetInt(0x01020304);
  // The pointer leads to the value's current bytes, so it is fetched again after each setter.
  const uint8_t* p = v.RawBytes(&n);
  // The size is asserted before the copy, so memcpy cannot read more bytes than the value has.
  ASSERT_EQ(n, 4);
  int32_t back;
  std::memcpy(&back, p, 4);
  EXPECT_EQ(back, 0x01020304);

  v.SetDouble(-1.5);
  p = v.RawBytes(&n);
  ASSERT_EQ(n, 8);
  double d;
  std::memcpy(&d, p, 8);
  EXPECT_EQ(d, -1.5);

  v.SetBool(true);
  p = v.RawBytes(&n);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(p[0], 1);

  v.SetText("\xE6\xB8\xAF");
  p = v.RawBytes(&n);
  // The length counts UTF-8 bytes, three for this one character, without a terminator.
  ASSERT_EQ(n, 3);
  EXPECT_EQ(std::memcmp(p, "\xE6\xB8\xAF", 3), 0);

  // Copies own their bytes; replacing the original leaves the copy intact.
  FieldValue copy = v;
  v.SetInt64(7);
  EXPECT_EQ(v.Tag(), kFieldInt64);
  EXPECT_EQ(copy.Tag(), kFieldText);
  EXPECT_EQ(copy.ToText(), "\xE6\xB8\xAF");
  copy = v;
  EXPECT_EQ(copy.ToInt64(), 7);
  copy.SetNull();
  EXPECT_EQ(copy.Tag(), kFieldNone);
  // The size pointer may be null when the caller wants just the address.
  EXPECT_EQ(copy.RawBytes(nullptr), nullptr);
}
