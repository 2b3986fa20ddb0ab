/*
 * Turns a text of space-separated letters and numbers into a list of path commands.
 * PathParser::parse walks the text with one cursor, takes a word of a single letter as a command
 * and lets readNumbers collect the arguments behind it, while commandFor tells how many a letter
 * needs. S and C are settled before that table is asked, because for them missing numbers select
 * another command instead of raising an error.
 */
#include "ofd/render/path_parser.h"

#include "ofd/core/numbers.h"

#include <stdexcept>

namespace ofd::render {
namespace {

struct CommandForm {
    PathCommandType type;
    int numbers;
    const char* message;
};

bool commandFor(char letter, CommandForm& form)
{
    switch (letter) {
    case 'M': form = {PathCommandType::MoveTo, 2, "PathParser: M missing coords"}; return true;
    case 'L': form = {PathCommandType::LineTo, 2, "PathParser: L missing coords"}; return true;
    case 'B': form = {PathCommandType::CubicTo, 6, "PathParser: C/B missing coords"}; return true;
    case 'Q': form = {PathCommandType::QuadTo, 4, "PathParser: Q missing coords"}; return true;
    case 'A': form = {PathCommandType::ArcTo, 7, "PathParser: A missing coords"}; return true;
    case 'O':
    case 'Z': form = {PathCommandType::Close, 0, ""}; return true;
    default: return false;
    }
}

// Reads count numbers at pos; pos moves only when all of them are there.
bool readNumbers(std::string_view text, std::size_t& pos, int count, std::vector<double>& values)
{
    // A copy of the cursor is advanced, so after a failed read the caller goes on right behind the
    // letter. In "C 1 2 L 3 4" the C finds only two numbers and becomes a Close, then 1 and 2 are
    // passed over as words that are no letters, and L is read as usual.
    std::size_t p = pos;
    std::vector<double> read;
    read.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        double value = 0.0;
        if (!core::readNumber(text, p, value))
            return false;
        read.push_back(value);
    }
    // Both outputs change only here, so a Close made from a short S or C has empty args.
    pos = p;
    values = std::move(read);
    return true;
}

} // namespace

std::vector<PathCommand> PathParser::parse(const std::string& text)
{
    std::vector<PathCommand> commands;
    const std::string_view view(text);
    std::size_t pos = 0;
    for (;;) {
        while (pos < view.size() && core::isXmlSpace(view[pos]))
            ++pos;
        if (pos >= view.size())
            return commands;
        const std::size_t start = pos;
        while (pos < view.size() && !core::isXmlSpace(view[pos]))
            ++pos;
        // A letter has to stand apart from its numbers: "M0" is two characters long and is dropped
        // whole.
        if (pos - start != 1)
            continue;
        char letter = view[start];
        // Lower case means the same as upper case here; there are no relative commands.
        if (letter >= 'a' && letter <= 'z')
            letter = char(letter - 'a' + 'A');
        if (letter < 'A' || letter > 'Z')
            continue;

        PathCommand command;
        // The format starts a figure with "S x y" and closes it with "C".
        // Older writers used "S" alone to close and "C" for a cubic curve;
        // the numbers that follow tell the two readings apart.
        if (letter == 'S') {
            command.type = readNumbers(view, pos, 2, command.args) ? PathCommandType::MoveTo : PathCommandType::Close;
            commands.push_back(std::move(command));
            continue;
        }
        if (letter == 'C') {
            command.type = readNumbers(view, pos, 6, command.args) ? PathCommandType::CubicTo : PathCommandType::Close;
            commands.push_back(std::move(command));
            continue;
        }

        CommandForm form{};
        if (!commandFor(letter, form))
            continue;
        command.type = form.type;
        if (!readNumbers(view, pos, form.numbers, command.args))
            throw std::runtime_error(form.message);
        commands.push_back(std::move(command));
    }
}

} // namespace ofd::render
