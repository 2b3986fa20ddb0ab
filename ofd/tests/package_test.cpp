/*
 * Tests the package layer: recognising OFD files and directories, unpacking archives, creating
 * extraction directories and resolving locations inside an unpacked package. Archives come from
 * the test helper's writeZip, and some are then patched byte by byte to get states an archiver
 * would not produce. Failures are compared by their full message, which names either the archive
 * or the entry at fault. Several tests also look at what is left on disk after a failure, since
 * entries unpacked before the bad one stay there.
 */
#include "ofd/pkg/package.h"
#include "ofd/pkg/package_location.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <zip.h>

#include <future>
#include <set>

using namespace ofdtest;
namespace pkg = ofd::pkg;

namespace {

// Runs the action and returns the message of its ZipError. If nothing is thrown the test is marked
// as failed and an empty string comes back, while an exception of another type passes through to
// the caller.
std::string expectZipError(const std::function<void()>& action)
{
    try {
        action();
    } catch (const pkg::ZipError& error) {
        return error.what();
    }
    ADD_FAILURE() << "no ZipError";
    return {};
}

// Every file below root, as root-relative generic paths.
std::set<std::string> filesBelow(const fs::path& root)
{
    std::set<std::string> files;
    // Directories are listed too, with a slash at the end, so a stray empty directory is noticed
    // as well.
    for (const auto& entry : fs::recursive_directory_iterator(root))
        files.insert(entry.path().lexically_relative(root).generic_string() + (entry.is_directory() ? "/" : ""));
    return files;
}

} // namespace

TEST(OfdPackageRecognition, FileAndDirectoryTests)
{
    TempDir dir;
    writeBytes(dir / "upper.OFD", "x");
    writeBytes(dir / "plain.zip", "x");
    fs::create_directories(dir / "unpacked.ofd");
    fs::create_directories(dir / "package");
    writeBytes(dir / "package/OFD.xml", "<OFD/>");
    // Here OFD.xml is itself a directory, which must not make its parent count as a package.
    fs::create_directories(dir / "fake/OFD.xml");

    struct Case {
        std::string name;
        bool file;
        bool directory;
    };
    // The extension is compared without regard to case, but it is not enough: unpacked.ofd is a
    // directory and missing.ofd does not exist, so neither counts as an OFD file.
    for (const Case& c : std::vector<Case>{{"upper.OFD", true, false},
                                           {"plain.zip", false, false},
                                           {"unpacked.ofd", false, false},
                                           {"package", false, true},
                                           {"fake", false, false},
                                           {"missing.ofd", false, false}}) {
        EXPECT_EQ(pkg::isOfdFile(dir / c.name), c.file) << c.name;
        EXPECT_EQ(pkg::isOfdDirectory(dir / c.name), c.directory) << c.name;
    }
}

TEST(OfdPackageExtraction, WritesEveryEntryWithItsDirectories)
{
    TempDir dir;
    Package package;
    package.add("OFD.xml", "root")
        .add("a/b/c/deep.xml", "deep")
        .add("empty/", "")
        .add("twice.txt", "first")
        .add("twicX.txt", "second")
        .add("Doc_0\\Res\\win.png", "windows separators");
    const fs::path file = package.writeZip(dir / "p.ofd");
    // No archiver writes one name twice; rename the second entry in place.
    std::string bytes = readBytes(file);
    // The X at index 4 becomes an e, turning twicX.txt into twice.txt. The length stays the same,
    // so the archive's offsets remain valid, and the loop catches each place where the name is
    // stored.
    for (std::size_t at = bytes.find("twicX.txt"); at != std::string::npos; at = bytes.find("twicX.txt", at))
        bytes[at + 4] = 'e';
    writeBytes(file, bytes);
    const fs::path out = dir / "out";
    pkg::extractPackage(file, out);

    EXPECT_EQ(readBytes(out / "OFD.xml"), "root");
    EXPECT_EQ(readBytes(out / "a/b/c/deep.xml"), "deep");
    EXPECT_TRUE(fs::is_directory(out / "empty"));
    // When two entries share a name, the later one overwrites the earlier.
    EXPECT_EQ(readBytes(out / "twice.txt"), "second");
    EXPECT_EQ(readBytes(out / "Doc_0/Res/win.png"), "windows separators");
}

TEST(OfdPackageExtraction, ChineseEntryNamesInUtf8AndGb18030)
{
    TempDir dir;
    // "印章.png" in GB18030, as Windows archivers store it without the UTF-8 flag.
    const std::string gbName = "Doc_0/Res/\xD3\xA1\xD5\xC2.png";
    // Both kinds of names are in one archive, so the encoding has to be settled for each entry.
    // The GB18030 bytes cannot pass as UTF-8: D5 starts a two-byte character there, and C2 cannot
    // continue it.
    Package package;
    package.add("Doc_0/Res/图片.png", "utf8").add(gbName, "gb");
    pkg::extractPackage(package.writeZip(dir / "p.ofd"), dir / "out");
    EXPECT_EQ(readBytes(dir / "out/Doc_0/Res/图片.png"), "utf8");
    EXPECT_EQ(readBytes(dir / "out/Doc_0/Res/印章.png"), "gb");
}

TEST(OfdPackageExtraction, UnreadableArchivesNameTheFile)
{
    TempDir dir;
    writeBytes(dir / "text.ofd", "this is not an archive at all");
    writeBytes(dir / "empty.ofd", "");
    // A file with foreign content and one of zero bytes are both readable, so they get the archive
    // message, while the missing file below gets one about opening.
    for (const char* name : {"text.ofd", "empty.ofd"}) {
        const fs::path file = dir / name;
        EXPECT_EQ(expectZipError([&] { pkg::extractPackage(file, dir / "out"); }),
                  "not a valid ZIP/OFD archive: " + file.string());
    }
    const fs::path missing = dir / "missing.ofd";
    EXPECT_EQ(expectZipError([&] { pkg::extractPackage(missing, dir / "out"); }), "cannot open file: " + missing.string());
    EXPECT_EQ(expectZipError([&] { pkg::readFileBytes(missing); }), "cannot open file: " + missing.string());
}

TEST(OfdPackageExtraction, UnsupportedCompressionNamesTheEntry)
{
    TempDir dir;
    Package package;
    package.add("Doc_0/odd.bin", "payload");
    const fs::path file = package.writeZip(dir / "p.ofd");
    // Rewrite the method of the only entry (stored) to one no reader knows,
    // in its local header and its central directory record.
    std::string bytes = readBytes(file);
    // The method field lies 8 bytes into a local header and 10 bytes into a central directory
    // record, in both as two bytes with the low one first. Both copies are changed so that they
    // agree.
    for (const auto& [signature, offset] : {std::pair{std::string("PK\x03\x04", 4), 8}, std::pair{std::string("PK\x01\x02", 4), 10}}) {
        const std::size_t at = bytes.find(signature);
        ASSERT_NE(at, std::string::npos);
        bytes[at + std::size_t(offset)] = 18;
        bytes[at + std::size_t(offset) + 1] = 0;
    }
    writeBytes(file, bytes);
    // The archive itself still opens, so the message names the entry and not the file.
    EXPECT_EQ(expectZipError([&] { pkg::extractPackage(file, dir / "out"); }), "failed to extract entry: Doc_0/odd.bin");
}

TEST(OfdPackageExtraction, NamesThatLeaveTheDestinationAreRefused)
{
    // The names cover parent steps, absolute paths, drive letters and backslashes.
    // "a/../../escape.txt" starts inside, but its second parent step leaves the destination, so
    // looking only at the beginning of a name is not enough.
    for (const std::string name : {"../escape.txt", "/etc/escape.txt", "a/../../escape.txt", "C:/escape.txt",
                                   "c:escape.txt", "..\\escape.txt", "\\escape.txt", "a/./../../escape.txt"}) {
        TempDir dir;
        Package package;
        package.add("OFD.xml", "ok").add(name, "evil");
        // The destination lies two levels below dir, so a file written one or two levels too high
        // would still appear in the listing. OFD.xml precedes the refused entry and stays, as
        // nothing is rolled back.
        const fs::path out = dir / "nested/out";
        EXPECT_EQ(expectZipError([&] { pkg::extractPackage(package.writeZip(dir / "p.ofd"), out); }),
                  "failed to extract entry: " + name);
        // Nothing was written anywhere but the destination.
        EXPECT_EQ(filesBelow(dir.path()), (std::set<std::string>{"nested/", "nested/out/", "nested/out/OFD.xml", "p.ofd"}))
            << name;
    }
}

TEST(OfdPackageExtraction, SizeLimitsStopAZipBomb)
{
    TempDir dir;
    const std::string zeros(4 << 20, '\0');
    Package package;
    package.add("small.xml", std::string(1000, 'a')).add("bomb.bin", zeros).add("after.xml", "b");
    const fs::path file = package.writeZip(dir / "bomb.ofd");
    // Confirms that the archive is tiny compared with its 4 MiB of zeros, so the limits have to
    // act on the unpacked size.
    ASSERT_LT(fs::file_size(file), 64u << 10);

    struct Case {
        pkg::ExtractionLimits limits;
        std::string failingEntry;
    };
    // Each case trips a different limit. The first allows 1 MiB per entry. The second allows 4 MiB
    // and 500 bytes in total, of which small.xml has already used 1000. The third allows two
    // entries, so the third one fails.
    for (const Case& c : {Case{{1 << 20, 64ull << 20, 100}, "bomb.bin"},
                          Case{{64ull << 20, (4 << 20) + 500, 100}, "bomb.bin"},
                          Case{{64ull << 20, 64ull << 20, 2}, "after.xml"}}) {
        const fs::path out = dir / "out";
        EXPECT_EQ(expectZipError([&] { pkg::extractPackage(file, out, c.limits); }),
                  "failed to extract entry: " + c.failingEntry);
        // A partly written file may or may not remain, but it must not exceed the limit for one
        // entry.
        if (fs::exists(out / "bomb.bin")) {
            EXPECT_LE(fs::file_size(out / "bomb.bin"), c.limits.maxEntryBytes);
        }
        fs::remove_all(out);
    }
    // The default limits let the same archive through.
    EXPECT_NO_THROW(pkg::extractPackage(file, dir / "out"));
    EXPECT_EQ(fs::file_size(dir / "out/bomb.bin"), zeros.size());
    fs::remove_all(dir / "out");

    // A directory that understates the size: the inflated bytes count.
    std::string bytes = readBytes(file);
    // The name appears first behind its local header and again in the central directory, which
    // follows the data of all entries.
    const std::size_t local = bytes.find("bomb.bin");
    const std::size_t central = bytes.find("bomb.bin", local + 1);
    ASSERT_NE(central, std::string::npos);
    // The name starts 30 bytes into a local header and 46 bytes into a central record, and the
    // unpacked size stands at 22 and 24. Going back from the name finds both fields, which are set
    // to 16 bytes.
    for (const std::size_t at : {local - 30 + 22, central - 46 + 24})
        bytes.replace(at, 4, std::string("\x10\x00\x00\x00", 4));
    writeBytes(file, bytes);
    EXPECT_EQ(expectZipError([&] { pkg::extractPackage(file, dir / "out", {1 << 20, 64ull << 20, 100}); }),
              "failed to extract entry: bomb.bin");
    EXPECT_LE(fs::exists(dir / "out/bomb.bin") ? fs::file_size(dir / "out/bomb.bin") : 0u, 1u << 20);
}

TEST(OfdPackageExtraction, ExtractionDirectoriesAreFreshAndPrivate)
{
    std::vector<std::future<fs::path>> futures;
    // Sixteen threads ask at the same time, so a name that is checked first and created later
    // could be handed out twice.
    for (int i = 0; i < 16; ++i)
        futures.push_back(std::async(std::launch::async, [] { return pkg::makeExtractionDirectory(); }));
    std::set<fs::path> seen;
    for (auto& future : futures) {
        const fs::path directory = future.get();
        // insert reports false in second when the path was already in the set.
        EXPECT_TRUE(seen.insert(directory).second) << directory;
        EXPECT_EQ(directory.parent_path(), fs::temp_directory_path());
        const std::string name = directory.filename().string();
        EXPECT_EQ(name.rfind("ofd_", 0), 0u);
        // The search starts behind the four characters of "ofd_", and from there on only digits
        // are allowed.
        EXPECT_EQ(name.find_first_not_of("0123456789", 4), std::string::npos);
        EXPECT_EQ(fs::status(directory).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
        fs::remove_all(directory);
    }
}

TEST(OfdPackageLocation, LocationsStayInsideThePackage)
{
    struct Case {
        std::string base;
        std::string location;
        std::optional<std::string> expected;
    };
    // A leading slash means the package root, not the file system root, and other locations start
    // at the base: "Doc_0/Res" with "../Res/a.png" goes up to Doc_0 and down again. An empty
    // result stands for a location that climbs above the root, has a drive letter or is empty.
    for (const Case& c : std::vector<Case>{{"Doc_0", "Pages/Page_0/Content.xml", "Doc_0/Pages/Page_0/Content.xml"},
                                           {"Doc_0", "/Doc_0/Res/a.png", "Doc_0/Res/a.png"},
                                           {"Doc_0/Res", "../Res/a.png", "Doc_0/Res/a.png"},
                                           {"Doc_0", "Res\\img.png", "Doc_0/Res/img.png"},
                                           {"Doc_0", "./x//y.xml", "Doc_0/x/y.xml"},
                                           {"Doc_0", "../../etc/passwd", std::nullopt},
                                           {"", "../outside.png", std::nullopt},
                                           {"Doc_0", "C:/Windows/win.ini", std::nullopt},
                                           {"Doc_0", "", std::nullopt}}) {
        EXPECT_EQ(pkg::resolveLocation(c.base, c.location), c.expected) << c.base << " + " << c.location;
    }
}

TEST(OfdPackageLocation, LetterCaseAndLinksOutOfThePackage)
{
    TempDir dir;
    const fs::path root = dir / "pkg";
    writeBytes(root / "Doc_0/Res/Image_1.PNG", "img");
    writeBytes(dir / "secret.txt", "secret");
    fs::create_symlink(dir / "secret.txt", root / "Doc_0/link.txt");

    // The spelling found on disk is returned, not the one asked for.
    EXPECT_EQ(pkg::packageFile(root, "doc_0/res/image_1.png"), root / "Doc_0/Res/Image_1.PNG");
    EXPECT_EQ(pkg::packageFile(root, "Doc_0/Res/Image_1.PNG"), root / "Doc_0/Res/Image_1.PNG");
    // A file that does not exist still gives a path, which the caller can test for existence.
    EXPECT_FALSE(fs::exists(pkg::packageFile(root, "Doc_0/Res/none.png")));
    // The link itself lies inside the package but points outside it, and an empty path is
    // returned.
    EXPECT_TRUE(pkg::packageFile(root, "Doc_0/link.txt").empty());
}
