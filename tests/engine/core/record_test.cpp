// Records: guarded parsing (size and depth caps), dumping, and typed readers with defaults.
#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/core/record.hpp"
#include "engine/platform/files.hpp"
#include "support/test_support.hpp"

namespace {
// Depth 1 is "[]" and depth 2 is "[[]]": the innermost array is empty, so the number of opening
// brackets is exactly the nesting depth.
std::string nested_arrays(int depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); }
}  // namespace

TEST(Record, DepthCapAcceptsLimitAndRefusesOnePast) {
  EXPECT_TRUE(eng::rec::parse(nested_arrays(64)));
  EXPECT_FALSE(eng::rec::parse(nested_arrays(65)));
  std::string objects;
  // Objects count towards the same cap as arrays. The text is well formed, with 65 closing braces
  // to match, so depth alone can be the reason it is refused.
  for (int i = 0; i < 65; ++i) objects += "{\"a\":";
  objects += "1" + std::string(65, '}');
  EXPECT_FALSE(eng::rec::parse(objects));
  // Brackets inside strings are text, not nesting.
  EXPECT_TRUE(eng::rec::parse("[\"" + std::string(200, '[') + "\\\"[[\"]"));
  // A very deep document is refused without running the recursive parser.
  EXPECT_FALSE(eng::rec::parse(nested_arrays(200000)));
}

TEST(Record, SizeCapAndUnparsableGiveNothing) {
  // The text is five bytes long and the cap is inclusive: a limit of 5 takes it and a limit of 4
  // does not.
  EXPECT_TRUE(eng::rec::parse("[1,2]", 5));
  EXPECT_FALSE(eng::rec::parse("[1,2]", 4));
  // Besides torn text, the list holds a complete object followed by a stray brace, a trailing
  // comma and a byte that is not valid UTF-8. A parser that stopped at the first complete value
  // would let the stray brace through.
  for (const char* bad : {"", "{", "{\"a\":1", "nul", "{\"a\":1}}", "[1,]", "\xff"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(eng::rec::parse(bad));
  }
}

TEST(Record, ReadersTakeIntegersOrRealsAndFallBack) {
  auto r = eng::rec::parse(R"({"i":12,"r":12.9,"n":-3.7,"t":"x","b":true,"u":18446744073709551615,"big":1e300})");
  ASSERT_TRUE(r);
  EXPECT_EQ(eng::rec::get_int(*r, "i", 0), 12);
  // Reals are cut towards zero, not rounded or floored: 12.9 gives 12 and -3.7 gives -3.
  EXPECT_EQ(eng::rec::get_int(*r, "r", 0), 12);
  EXPECT_EQ(eng::rec::get_int(*r, "n", 0), -3);
  // Both values are too large for a signed 64-bit integer and are held at its maximum. A bare cast
  // would turn 2^64 - 1 into -1.
  EXPECT_EQ(eng::rec::get_int(*r, "u", 0), INT64_MAX);
  EXPECT_EQ(eng::rec::get_int(*r, "big", 0), INT64_MAX);
  EXPECT_DOUBLE_EQ(eng::rec::get_real(*r, "i", 0), 12.0);
  EXPECT_DOUBLE_EQ(eng::rec::get_real(*r, "r", 0), 12.9);
  EXPECT_EQ(eng::rec::get_text(*r, "t", "d"), "x");
  EXPECT_TRUE(eng::rec::get_bool(*r, "b", false));
  // Wrong types and missing keys give the defaults.
  EXPECT_EQ(eng::rec::get_int(*r, "t", 7), 7);
  // A boolean is not read as 0 or 1, and a number is not read as a boolean below.
  EXPECT_EQ(eng::rec::get_int(*r, "b", 7), 7);
  EXPECT_EQ(eng::rec::get_int(*r, "missing", 7), 7);
  EXPECT_EQ(eng::rec::get_text(*r, "i", "d"), "d");
  EXPECT_FALSE(eng::rec::get_bool(*r, "i", false));
  // An array has no keys to look up, so the reader must give the default instead of throwing.
  EXPECT_DOUBLE_EQ(eng::rec::get_real(eng::Record::array({1}), "i", 2.5), 2.5);
}

TEST(Record, DumpsCompactAndWithTabsKeepingKeyOrder) {
  eng::Record r = eng::Record::object();
  r["z"] = 1;
  r["a"] = eng::Record::array({1, 2});
  EXPECT_EQ(eng::rec::dump_compact(r), R"({"z":1,"a":[1,2]})");
  EXPECT_EQ(eng::rec::dump_tabs(r), "{\n\t\"z\": 1,\n\t\"a\": [\n\t\t1,\n\t\t2\n\t]\n}");
  // These bytes are not valid UTF-8. Dumping must cope with such text, because a throw here would
  // reach whoever is writing the record.
  eng::Record bad = std::string("\xff\xfe");
  EXPECT_NO_THROW(eng::rec::dump_compact(bad));
}

TEST(Record, ReadJsonFileWarnsAndGivesNothingForBadFiles) {
  testsupport::TempDir dir;
  eng::Files files(dir.path());
  eng::Log log;
  log.set_echo(false);
  ASSERT_TRUE(files.write_text("good.json", R"({"a":1})"));
  ASSERT_TRUE(files.write_text("torn.json", R"({"a":)"));
  ASSERT_TRUE(files.write_text("deep.json", nested_arrays(65)));
  auto good = eng::read_json_file(files, "good.json", log);
  ASSERT_TRUE(good);
  EXPECT_EQ(eng::rec::get_int(*good, "a", 0), 1);
  EXPECT_TRUE(log.lines().empty());
  // The four cases are cut-off text, nesting one past the cap, an absent file and a path that
  // climbs out of the root. The log is cleared for each one, so exactly one line per failed read
  // is proved.
  for (const char* bad : {"torn.json", "deep.json", "missing.json", "../x.json"}) {
    SCOPED_TRACE(bad);
    log.clear();
    EXPECT_FALSE(eng::read_json_file(files, bad, log));
    ASSERT_EQ(log.lines().size(), 1u);
    // A missing file is ordinary (a new world, a first join): a trace; damage and refused paths warn.
    EXPECT_EQ(log.lines()[0].level,
              std::string_view(bad) == "missing.json" ? eng::LogLevel::Trace : eng::LogLevel::Warning);
  }
}
