/*
 * Checks that TextLineReader splits text on LF, CRLF and lone CR, keeps empty lines, and stops
 * with tooLong once a line passes its length limit.
 */
#include <gtest/gtest.h>

#include "import/TextLines.h"
#include "support/TempFolder.h"
#include "ReaderFixtures.h"

using namespace tq;
using namespace tq::import;

TEST(TextLineReader, LineEndsOfEveryKind) {
    test::TempFolder tf;
    using V = std::vector<std::string>;
    struct Case { std::string text; V lines; };
    std::string acrossBlocks = std::string(65535, 'x') + "\r\ny";   // CR and LF in two read blocks
    // A final line end adds no empty line, and "a\r\r\nb" reads as a lone CR then a CRLF, so one
    // empty line sits between a and b.
    for (const auto& c : {Case{"a\nb", V{"a", "b"}}, Case{"a\r\nb\r\n", V{"a", "b"}}, Case{"a\rb\r", V{"a", "b"}},
                          Case{"a\n\nb\n", V{"a", "", "b"}}, Case{"", V{}}, Case{"\r\n", V{""}},
                          Case{"a\r\r\nb", V{"a", "", "b"}}, Case{acrossBlocks, V{std::string(65535, 'x'), "y"}}}) {
        test::writeText(tf.file("t.txt"), c.text);
        TextLineReader r;
        ASSERT_TRUE(r.open(tf.file("t.txt")));
        V got;
        std::string line;
        while (r.next(line)) got.push_back(line);
        EXPECT_EQ(got, c.lines) << c.text.substr(0, 20);
        EXPECT_FALSE(r.tooLong());
    }
    test::writeText(tf.file("t.txt"), "short\n" + std::string(100, 'z') + "\nafter\n");
    TextLineReader limited(50);
    ASSERT_TRUE(limited.open(tf.file("t.txt")));
    std::string line;
    // With a limit of 50, the 100-character line makes next fail instead of returning a cut line,
    // so "after" is never read.
    EXPECT_TRUE(limited.next(line));
    EXPECT_FALSE(limited.next(line));
    EXPECT_TRUE(limited.tooLong());
}
