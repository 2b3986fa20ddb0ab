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
    case 'B':
    case 'C': form = {PathCommandType::CubicTo, 6, "PathParser: C/B missing coords"}; return true;
    case 'Q': form = {PathCommandType::QuadTo, 4, "PathParser: Q missing coords"}; return true;
    case 'A': form = {PathCommandType::ArcTo, 7, "PathParser: A missing coords"}; return true;
    case 'S':
    case 'O':
    case 'Z': form = {PathCommandType::Close, 0, ""}; return true;
    default: return false;
    }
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
        if (pos - start != 1)
            continue;
        char letter = view[start];
        if (letter >= 'a' && letter <= 'z')
            letter = char(letter - 'a' + 'A');
        CommandForm form{};
        if (letter < 'A' || letter > 'Z' || !commandFor(letter, form))
            continue;
        PathCommand command;
        command.type = form.type;
        command.args.reserve(std::size_t(form.numbers));
        for (int i = 0; i < form.numbers; ++i) {
            double value = 0.0;
            if (!core::readNumber(view, pos, value))
                throw std::runtime_error(form.message);
            command.args.push_back(value);
        }
        commands.push_back(std::move(command));
    }
}

} // namespace ofd::render
