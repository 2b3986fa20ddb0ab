#pragma once

// Independent readers of what the office writers produce: libzip for the
// packages, libxml2 (strict) and pugixml for the parts, libpng for images.

#include <libxml/parser.h>
#include <png.h>
#include <pugixml.hpp>
#include <zip.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace doc::convert::testing {

// The entries of a ZIP file in archive order, read with libzip; nullopt when
// libzip refuses the archive or an entry.
struct ZipEntries {
    std::vector<std::string> names;
    std::map<std::string, std::string> contents;
};

inline std::optional<ZipEntries> readZip(const std::filesystem::path& path)
{
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (archive == nullptr) {
        return std::nullopt;
    }
    ZipEntries entries;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_file_t* file = nullptr;
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0 ||
            (file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0)) == nullptr) {
            zip_close(archive);
            return std::nullopt;
        }
        std::string content(static_cast<std::size_t>(stat.size), '\0');
        const zip_int64_t read = content.empty() ? 0 : zip_fread(file, content.data(), stat.size);
        zip_fclose(file);
        if (read != static_cast<zip_int64_t>(stat.size)) {
            zip_close(archive);
            return std::nullopt;
        }
        entries.names.push_back(stat.name);
        entries.contents[stat.name] = std::move(content);
    }
    zip_close(archive);
    return entries;
}

// Whether libxml2's strict parser accepts the text as a well-formed document.
inline bool isWellFormedXml(const std::string& text)
{
    xmlDocPtr document = xmlReadMemory(text.data(), static_cast<int>(text.size()), "part.xml", nullptr,
                                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
    if (document == nullptr) {
        return false;
    }
    xmlFreeDoc(document);
    return true;
}

inline pugi::xml_document parseXml(const std::string& text)
{
    pugi::xml_document document;
    document.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata);
    return document;
}

// The text of every element named `name` below `root`, in document order, joined.
inline std::string collectText(const pugi::xml_node& root, const char* name)
{
    std::string text;
    for (const pugi::xpath_node& node : root.select_nodes((std::string(".//") + name).c_str())) {
        text += node.node().text().get();
    }
    return text;
}

// A sheet's rows as their cells' text, by the cells' own references, so a
// blank cell keeps its column.
inline std::vector<std::vector<std::string>> sheetRows(const std::string& xml)
{
    std::vector<std::vector<std::string>> rows;
    const pugi::xml_document sheet = parseXml(xml);
    for (const pugi::xml_node row : sheet.child("worksheet").child("sheetData").children("row")) {
        std::vector<std::string> cells;
        for (const pugi::xml_node cell : row.children("c")) {
            const std::string ref = cell.attribute("r").value();
            std::size_t column = 0;
            for (std::size_t i = 0; i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z'; ++i) {
                column = column * 26 + static_cast<std::size_t>(ref[i] - 'A' + 1);
            }
            if (column == 0) {
                continue;
            }
            cells.resize(std::max(cells.size(), column));
            cells[column - 1] = collectText(cell, "t");
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

// Rows printed for a failure's message: each cell in brackets, a row a line.
inline std::string bracketedRows(const std::vector<std::vector<std::string>>& rows)
{
    std::string printed;
    for (const std::vector<std::string>& row : rows) {
        for (const std::string& cell : row) {
            printed += "[" + cell + "]";
        }
        printed += "\n";
    }
    return printed;
}

// A PNG decoded with libpng into 8-bit RGBA rows.
struct DecodedPng {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

inline std::optional<DecodedPng> decodePng(const std::vector<uint8_t>& bytes)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;
    DecodedPng decoded;
    decoded.width = static_cast<int>(image.width);
    decoded.height = static_cast<int>(image.height);
    decoded.rgba.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, decoded.rgba.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return std::nullopt;
    }
    return decoded;
}

// Runs a shell command and returns its exit status and standard output.
inline std::pair<int, std::string> runCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return {-1, output};
    }
    char buffer[4096];
    std::size_t read = 0;
    while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.append(buffer, read);
    }
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

inline bool hasProgram(const std::string& name)
{
    return runCommand("command -v " + name + " >/dev/null 2>&1").first == 0;
}

inline std::string shellQuoted(const std::filesystem::path& path)
{
    std::string quoted = "'";
    for (const char ch : path.string()) {
        quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    }
    return quoted + "'";
}

// Converts the files to PDF into folder/"pdf" with one LibreOffice run (its
// start-up is the slow part), under a profile of its own in the folder.
// Returns LibreOffice's exit status and output; file "x.docx" becomes
// folder/"pdf"/"x.pdf".
inline std::pair<int, std::string> convertToPdf(const std::filesystem::path& folder,
                                                const std::vector<std::filesystem::path>& files)
{
    const std::string profile = "file://" + (folder / "profile").string();
    std::string command = "soffice --headless --norestore -env:UserInstallation=" + shellQuoted(profile) +
                          " --convert-to pdf --outdir " + shellQuoted(folder / "pdf");
    for (const auto& file : files) {
        command += " " + shellQuoted(file);
    }
    return runCommand(command + " 2>&1");
}

} // namespace doc::convert::testing
