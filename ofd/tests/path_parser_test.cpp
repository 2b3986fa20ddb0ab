/*
 * Turns parsed path data back into a short text and compares that with the expected string, so a
 * wrong letter, number or order shows up in one mismatch. Text that lacks numbers goes through a
 * second table, which compares the exact message of the exception. The rows share no state: each
 * one parses its own text.
 */
#include "ofd/render/path_parser.h"
#include "ofd/writer/xml_text.h"

#include <gtest/gtest.h>

using ofd::render::PathCommand;
using ofd::render::PathCommandType;
using ofd::render::PathParser;

namespace {

// The letters written here are the parsed command types, not the input letters: "S 1 2 B 1 2 3 4 5
// 6" comes out as "M 1 2;C 1 2 3 4 5 6;".
std::string describe(const std::vector<PathCommand>& commands)
{
    std::string text;
    for (const PathCommand& command : commands) {
        // The enum value indexes the string, so MLCQAZ has to follow the numeric values of
        // PathCommandType; reordering the enum would rename commands here.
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
    // An unknown word is dropped with its numbers: "M1 2 L 3 4" keeps only the L.
    for (const Case& c : std::vector<Case>{
             // The letters as the format defines them: S starts a figure, C closes it.
             {"S 0 0 L 100 0 L 100 50 L 0 50 C", "M 0 0;L 100 0;L 100 50;L 0 50;Z;"},
             {"S 10 20 L 30 40", "M 10 20;L 30 40;"},
             {"S 0 0 B 1 2 3 4 5 6 C S 7 8 Q 1 2 3 4 C M 9 9 A 5 5 0 1 0 19 9 C",
              "M 0 0;C 1 2 3 4 5 6;Z;M 7 8;Q 1 2 3 4;Z;M 9 9;A 5 5 0 1 0 19 9;Z;"},
             {"s 1 2 l 3 4 c", "M 1 2;L 3 4;Z;"},
             {"M 0 0 C", "M 0 0;Z;"},
             {"M 0 0 L 5 5 C M 1 1", "M 0 0;L 5 5;Z;M 1 1;"},
             // Numbers after a close are surplus, as after any command.
             {"M 0 0 L 5 5 C 1 2 L 3 4", "M 0 0;L 5 5;Z;L 3 4;"},
             // Older writers: C with six numbers is a cubic, S alone closes.
             {"M 10 90 C 10 10 90 10 90 90 Z", "M 10 90;C 10 10 90 10 90 90;Z;"},
             {"M 0 0 L 1 1 S L 2 2", "M 0 0;L 1 1;Z;L 2 2;"},
             {"M 0 0 Z", "M 0 0;Z;"},
             {"m 1 2 l 3 4", "M 1 2;L 3 4;"},
             {"L 1 2 3 4", "L 1 2;"},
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
    // A bare B throws where a bare C closes the figure, and "1,2" or "nan" does not count as
    // numbers.
    for (const Case& c : std::vector<Case>{{"M 0 0 B 1 2 3 4 5", "PathParser: C/B missing coords"},
                                           {"M 0 0 L 5 5 B M 1 1", "PathParser: C/B missing coords"},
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
