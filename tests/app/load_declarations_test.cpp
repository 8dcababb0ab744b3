// Loading the decls folder through the engine's file system: loose files, archives and the project's
// own data folder.

#include "app/load_declarations.h"
#include "core/decls/declaration_handlers.h"
#include "core/decls/declaration_registry.h"
#include "core/decls/entry_reader.h"
#include "support/null_device.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace irr;

namespace
{

// Both arguments are pasted in as raw XML without escaping. An entry is an element whose tag
// becomes its key: "<size>1</size>" is later read back as key "size" with text "1".
std::string Declaration(const std::string& name, const std::string& entries = "")
{
    return "<declaration><name>" + name + "</name>" + entries + "</declaration>";
}

std::string DeclarationFile(const std::string& declarations)
{
    return "<?xml version=\"1.0\"?>\n<declarations>" + declarations + "</declarations>\n";
}

// A folder under the system's temporary folder, removed with everything in it.
struct DeclarationsFolder
{
    DeclarationsFolder()
    {
        // mkdtemp replaces the six X's in place, so the pattern has to be a writable array and not
        // a string literal.
        char pattern[] = "/tmp/qv_decls_XXXXXX";
        path = mkdtemp(pattern);
    }
    ~DeclarationsFolder() { std::filesystem::remove_all(path); }
    void Write(const std::string& relative, const std::string& text) const
    {
        // Makes the parent folders first, as opening the file would not create them. The stream is
        // a temporary that closes at the end of its statement, so the text is written out before
        // Write returns.
        std::filesystem::create_directories((path / relative).parent_path());
        std::ofstream(path / relative) << text;
    }
    std::filesystem::path path;
};

// A tar archive (the old format, which the engine's reader takes) of the given files.
std::string TarArchive(const std::vector<std::pair<std::string, std::string>>& files)
{
    std::string tar;
    for (const auto& [name, content] : files)
    {
        // Zeroed, so the fields not set below read as empty. The name goes at offset 0, the mode
        // at 100, the size at 124 and the entry type at 156.
        char header[512] = {};
        std::snprintf(header, 100, "%s", name.c_str());
        std::snprintf(header + 100, 8, "%07o", 0644u);
        // Numbers are stored as octal text: a content of 100 bytes gives "00000000144".
        std::snprintf(header + 124, 12, "%011o", static_cast<unsigned>(content.size()));
        header[156] = '0';
        // The checksum counts its own eight bytes as spaces, so they are blanked before the sum,
        // and the other fields must already be filled in.
        std::memset(header + 148, ' ', 8);
        unsigned sum = 0;
        for (unsigned char c : header)
            sum += c;
        // Six digits and a terminator take seven bytes; the eighth keeps its space.
        std::snprintf(header + 148, 8, "%06o", sum);
        tar.append(header, sizeof(header));
        tar += content;
        // Pads the content to a whole number of 512-byte blocks: 100 bytes get 412 zeros. The
        // outer remainder turns 512 into 0, so content that already fills its blocks gets no extra
        // one.
        tar.append((512 - content.size() % 512) % 512, '\0');
    }
    return tar;
}

// Returns the text of the first entry reported under the key. A missing declaration or key comes
// back as a marker in angle brackets, so a failed comparison shows which of the two was absent.
std::string TextOf(const DeclarationRegistry& registry, const char* name, const std::string& key)
{
    const ByteBuffer* blob = registry.Find(name);
    if (blob == nullptr)
        return "<missing>";
    decls::EntryReader reader(blob->Bytes());
    while (reader.NextUnique(true))
    {
        if (reader.Key() == key)
            return reader.GetText();
    }
    return "<no " + key + ">";
}

} // namespace

TEST(LoadDeclarations, ReadsTheXmlFilesOfTheWorkingFolderInNameOrder)
{
    DeclarationsFolder folder;
    folder.Write("decls/a_first.xml",
                 DeclarationFile(Declaration("spark", "<size>1</size>") + Declaration("dust")));
    folder.Write("decls/B_second.XML", DeclarationFile(Declaration("spark", "<size>2</size>")));
    // The closing tags are left off, so this is not well-formed XML and its declaration must not
    // be registered.
    folder.Write("decls/broken.xml", "<declarations><declaration><name>broken</name>");
    folder.Write("decls/notes.txt", DeclarationFile(Declaration("notes")));
    // Here "nested.xml" is a folder: a matching extension must neither make it a declaration file
    // nor cause its contents to be read.
    folder.Write("decls/nested.xml/inner.xml", DeclarationFile(Declaration("inner")));
    folder.Write("decls/sub/deeper.xml", DeclarationFile(Declaration("deeper")));
    folder.Write("decls.xml", DeclarationFile(Declaration("beside")));

    NullDevice null;
    ASSERT_NE(null.device, nullptr);
    io::IFileSystem& files = *null.device->getFileSystem();
    ASSERT_TRUE(files.changeWorkingDirectoryTo(folder.path.c_str()));
    // The process's own working directory, taken after the engine's change, to show that loading
    // leaves it where it was.
    const std::filesystem::path before = std::filesystem::current_path();

    DeclarationRegistry registry;
    LoadDeclarations(registry, files);

    EXPECT_EQ(std::filesystem::current_path(), before);
    EXPECT_EQ(TextOf(registry, "spark", "size"), "2"); // B_second.XML comes after a_first.xml
    EXPECT_NE(registry.Find("dust"), nullptr);
    for (const char* skipped : {"broken", "notes", "inner", "deeper", "beside"})
        EXPECT_EQ(registry.Find(skipped), nullptr) << skipped;
}

TEST(LoadDeclarations, ReadsTheDeclarationFilesOfArchives)
{
    DeclarationsFolder folder;
    // The same path and declaration name exist loose and in the archive; only the "from" entry
    // tells which one was loaded.
    folder.Write("decls/shared.xml", DeclarationFile(Declaration("shared", "<from>folder</from>")));
    folder.Write("decls/loose.xml", DeclarationFile(Declaration("loose")));

    NullDevice null;
    ASSERT_NE(null.device, nullptr);
    io::IFileSystem& files = *null.device->getFileSystem();
    ASSERT_TRUE(files.changeWorkingDirectoryTo(folder.path.c_str()));
    std::string tar = TarArchive({
        {"decls/shared.xml", DeclarationFile(Declaration("shared", "<from>archive</from>"))},
        {"decls/packed.xml", DeclarationFile(Declaration("packed"))},
        {"decls/deeper/hidden.xml", DeclarationFile(Declaration("hidden"))},
        {"textures/decls/stray.xml", DeclarationFile(Declaration("stray"))},
    });
    // The memory file reads straight from the string's buffer and does not own it, so tar must
    // stay alive and unchanged while the archive is read.
    io::IReadFile* file = files.createMemoryReadFile(tar.data(), static_cast<s32>(tar.size()), "content.tar");
    // The two false arguments keep letter case and folder paths. Without the paths, "hidden" and
    // "stray" could not be told from files directly in decls.
    ASSERT_TRUE(files.addFileArchive(file, false, false, io::EFAT_TAR));
    // Gives up the creator's reference; the archive holds its own.
    file->drop();

    DeclarationRegistry registry;
    LoadDeclarations(registry, files);

    EXPECT_NE(registry.Find("packed"), nullptr);
    EXPECT_NE(registry.Find("loose"), nullptr);
    EXPECT_EQ(TextOf(registry, "shared", "from"), "archive"); // the engine opens the archive's file first
    EXPECT_EQ(registry.Find("hidden"), nullptr);
    EXPECT_EQ(registry.Find("stray"), nullptr);
}

// The project's data folder, mounted as the client mounts its content: its declarations load, inherit,
// expand and find their handlers.
TEST(LoadDeclarations, TheDataFolderDeclarationsExpandAndDispatch)
{
    NullDevice null;
    ASSERT_NE(null.device, nullptr);
    io::IFileSystem& files = *null.device->getFileSystem();
    ASSERT_TRUE(files.addFileArchive(QV_DATA_DIR, false, false, io::EFAT_FOLDER));

    DeclarationRegistry registry;
    // ExpandAndFind is not handed a registry, so the local one is installed for the calls below.
    // It is taken out again at the end, because the pointer would otherwise outlive this stack
    // object.
    SetDeclarationRegistry(&registry);
    LoadDeclarations(registry, files);
    for (const char* name : {"explosion_base", "explosion_small", "explosion_capital", "shockwave_ring",
                             "thruster_base", "ion_drive", "fusion_torch", "space_dust", "nebula_glow"})
        EXPECT_NE(registry.Find(name), nullptr) << name;

    // Burst and Ring both sit under "object", so getting burst for the capital explosion shows a
    // choice between two candidates, not just the only child.
    decls::ClassHandler burst("Burst"), ring("Ring"), plume("Plume"), drift("Drift"), haze("Haze");
    decls::NamespaceHandler object("object"), thruster("thruster"), environmental("environmental");
    ASSERT_TRUE(object.AddChild(&burst) && object.AddChild(&ring) && thruster.AddChild(&plume) &&
                environmental.AddChild(&drift) && environmental.AddChild(&haze));

    // A capital ship's explosion: its own entries, then the shock wave's, then the base burst's.
    decls::ExpandedDeclaration capital;
    EXPECT_EQ(decls::ExpandAndFind(object, registry.Find("explosion_capital")->Bytes(), &capital), &burst);
    decls::EntryReader reader(capital.Bytes());
    // Assignment keeps the last value, so a key reported twice would show its later text.
    std::map<std::string, std::string> first;
    while (reader.NextUnique(true))
    {
        first[std::string(reader.Key())] = reader.GetText();
        if (reader.Key() == "color")
        {
            EXPECT_EQ(reader.GetInt(0), 0x88ccffu);
        }
        if (reader.Key() == "duration")
        {
            EXPECT_EQ(reader.GetFloat(0), 4.0f);
        }
    }
    EXPECT_EQ(first["radius"], "250.0");
    EXPECT_EQ(first["debris"], "12");
    EXPECT_EQ(first["sound"], "blast_capital.ogg");

    decls::ExpandedDeclaration torch;
    EXPECT_EQ(decls::ExpandAndFind(thruster, registry.Find("fusion_torch")->Bytes(), &torch), &plume);
    decls::EntryReader torchReader(torch.Bytes());
    // Both start at values that differ from the expected ones, so an entry that never turns up
    // fails the checks after the loop.
    int32_t heat = 0;
    float width = 0;
    while (torchReader.NextUnique(true))
    {
        if (torchReader.Key() == "heat")
        {
            EXPECT_TRUE(torchReader.GetSignedInt(heat));
        }
        if (torchReader.Key() == "width")
            width = torchReader.GetFloat(-1);
    }
    EXPECT_EQ(heat, -40);
    EXPECT_EQ(width, 0.8f);

    EXPECT_EQ(decls::ExpandAndFind(environmental, registry.Find("nebula_glow")->Bytes()), &haze);
    // The declaration exists, but "environmental" has only Drift and Haze as children, so the
    // search ends in null.
    EXPECT_EQ(decls::ExpandAndFind(environmental, registry.Find("ion_drive")->Bytes()), nullptr);
    SetDeclarationRegistry(nullptr);
}
