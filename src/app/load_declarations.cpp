/*
 * Gathers the paths of the declaration files from the mounted archives and from the folder on
 * disk, then feeds the files one by one into the registry. Both scans fill a single list, which is
 * sorted and stripped of repeats before the first file is opened, so the load order does not
 * depend on where a file was found. Each path is then read whole through the engine's file system
 * and parsed, and a failure there costs that file alone.
 */
#include "app/load_declarations.h"

#include "core/decls/declaration_files.h"
#include "core/decls/declaration_registry.h"
#include "gui/toolkit/held_reference.h"

#include <glog/logging.h>
#include <irrlicht.h>
#include <tinyxml.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace
{

constexpr std::string_view kFolder = "decls/";

bool StartsWithFolded(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && decls::KeysEqual(text.substr(0, prefix.size()), prefix);
}

bool IsDeclarationFile(std::string_view fileName)
{
    // The length is tested first: for a name of three characters the unsigned size() - 4 would
    // wrap round and substr would throw.
    return fileName.size() >= 4 && decls::KeysEqual(fileName.substr(fileName.size() - 4), ".xml");
}

bool NameOrder(const std::string& a, const std::string& b)
{
    const auto folded = [](const std::string& name)
    {
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), decls::FoldKeyChar);
        return lower;
    };
    const std::string foldedA = folded(a), foldedB = folded(b);
    // Names that fold to the same text are ordered by their exact bytes, so "A.xml" comes before
    // "a.xml". Only identical strings tie, which puts them side by side for the std::unique in
    // ListDeclarationFiles; two spellings of one name both stay.
    return foldedA != foldedB ? foldedA < foldedB : a < b;
}

// The paths ("decls/<file>.xml") of the declaration files that the archives and the working folder hold.
std::vector<std::string> ListDeclarationFiles(irr::io::IFileSystem& fileSystem)
{
    std::vector<std::string> paths;
    for (irr::u32 i = 0; i < fileSystem.getFileArchiveCount(); ++i)
    {
        const irr::io::IFileList* files = fileSystem.getFileArchive(i)->getFileList();
        for (irr::u32 j = 0; j < files->getFileCount(); ++j)
        {
            const std::string path = files->getFullFileName(j).c_str();
            // The clamp keeps substr within range for paths shorter than the prefix: "a.xml" (5
            // characters against 6) gives an empty name instead of an exception.
            const std::string_view fileName =
                std::string_view(path).substr(std::min(path.size(), kFolder.size()));
            if (!files->isDirectory(j) && StartsWithFolded(path, kFolder) &&
                fileName.find('/') == std::string_view::npos && IsDeclarationFile(fileName))
                paths.push_back(path);
        }
    }

    std::error_code error;
    const std::filesystem::path folder = fileSystem.getAbsolutePath(kFolder.data()).c_str();
    // If the folder cannot be opened, the error code takes the place of an exception and the loop
    // has no turns, leaving the archives' files.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    {
        const std::string fileName = entry.path().filename().string();
        if (entry.is_regular_file(error) && IsDeclarationFile(fileName))
            paths.push_back(std::string(kFolder) + fileName);
    }

    std::sort(paths.begin(), paths.end(), NameOrder);
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    return paths;
}

bool ReadDocument(irr::io::IFileSystem& fileSystem, const std::string& path, TiXmlDocument& document)
{
    const qvgui::EngineRef<irr::io::IReadFile> file(fileSystem.createAndOpenFile(path.c_str()));
    if (!file)
    {
        LOG(ERROR) << "Cannot open the declaration file " << path;
        return false;
    }
    std::string text(static_cast<std::size_t>(std::max<long>(file->getSize(), 0)), '\0');
    const irr::s32 read = file->read(text.data(), static_cast<irr::u32>(text.size()));
    // A short read cuts the buffer to the bytes that arrived and a negative result empties it;
    // TinyXML reports empty text as an error, so such a file is skipped below.
    text.resize(static_cast<std::size_t>(std::max(read, 0)));

    document.Parse(text.c_str());
    if (document.Error())
    {
        LOG(ERROR) << "Skipping the declaration file " << path << ": " << document.ErrorDesc() << " (line "
                   << document.ErrorRow() << ")";
        return false;
    }
    return true;
}

} // namespace

void LoadDeclarations(DeclarationRegistry& registry, irr::io::IFileSystem& fileSystem)
{
    for (const std::string& path : ListDeclarationFiles(fileSystem))
    {
        TiXmlDocument document;
        if (ReadDocument(fileSystem, path, document))
            decls::LoadDeclarationsXml(registry, document);
    }
}
