#include "ofd/render/path_parser.h"
#include "ofd/writer/xml_text.h"

#include <gtest/gtest.h>

using ofd::render::PathCommand;
using ofd::render::PathCommandType;
using ofd::render::PathParser;

namespace {

std::string describe(const std::vector<PathCommand>& commands)
{
    std::string text;
    for (const PathCommand& command : commands) {
        text += "MLCQAZ"[int(command.type)];
        for (double arg : command.args)
            text += " " + ofd::writer::formatNumber(arg);
        text += ";";
    }
    return text;
}

} // namespace

TEST(OfdPathData, CommandsAndTheirNumbers)
{
    struct Case {
        std::string text;
        std::string expected;
    };
    for (const Case& c : std::vector<Case>{{"M 0 0 L 10 0 L 10 10 Z", "M 0 0;L 10 0;L 10 10;Z;"},
                                           {"m 1 2 l 3 4", "M 1 2;L 3 4;"},
                                           {"L 1 2 3 4", "L 1 2;"},
                                           {"S 10 20 L 30 40", "Z;L 30 40;"},
                                           {"M1 2 L 3 4", "L 3 4;"},
                                           {"B 1 2 3 4 5 6 Q 1 2 3 4 O", "C 1 2 3 4 5 6;Q 1 2 3 4;Z;"},
                                           {"A 5 5 0 0 1 10 10", "A 5 5 0 0 1 10 10;"},
                                           {"X 1 M -1.5 +2.25", "M -1.5 2.25;"},
                                           {"", ""},
                                           {"   \n ", ""}}) {
        EXPECT_EQ(describe(PathParser::parse(c.text)), c.expected) << c.text;
    }
}

TEST(OfdPathData, MissingNumbersNameTheCommand)
{
    struct Case {
        std::string text;
        std::string message;
    };
    for (const Case& c : std::vector<Case>{{"M 0 0 C", "PathParser: C/B missing coords"},
                                           {"M 0 0 L 5 5 C M 1 1", "PathParser: C/B missing coords"},
                                           {"M 1,2", "PathParser: M missing coords"},
                                           {"L 1", "PathParser: L missing coords"},
                                           {"Q 1 2 3", "PathParser: Q missing coords"},
                                           {"A 5 5 0 0 1 10", "PathParser: A missing coords"},
                                           {"M nan 1", "PathParser: M missing coords"}}) {
        try {
            PathParser::parse(c.text);
            ADD_FAILURE() << c.text;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), c.message) << c.text;
        }
    }
}
