// The UI log's records: members in the order given, strings escaped, Latin-1 text as UTF-8.

#include "layer/automation.h"

#include <gtest/gtest.h>

namespace {

using layer::automation::JsonRecord;

TEST(JsonRecord, WritesItsMembersInOrderWithTextsEscaped) {
  EXPECT_EQ(JsonRecord().Line(), "{}");
  EXPECT_EQ(JsonRecord("dialog")
                .Text("caption", "Say \"hi\"\\\n\x01")
                .Number("result", -2)
                .Flag("default", true)
                .Texts("pages", {"A", "\xe9"})
                .Json("items", "[]")
                .Line(),
            "{\"kind\":\"dialog\",\"caption\":\"Say \\\"hi\\\"\\\\\\n\\u0001\",\"result\":-2,\"default\":true,"
            "\"pages\":[\"A\",\"\xc3\xa9\"],\"items\":[]}");
  EXPECT_EQ(JsonRecord().Texts("none", {}).Line(), "{\"none\":[]}");
}

}  // namespace
