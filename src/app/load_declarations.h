// Loading the declaration files of the content's decls folder at start-up.
#pragma once

class DeclarationRegistry;

namespace irr::io
{
class IFileSystem;
}

// Registers the declarations of every ".xml" file directly inside "decls/": the files of the engine's
// mounted archives and those of the folder under the working directory, in the order of their names
// (ignoring case; of two files with the same name the archive's is read). A file that cannot be read
// or parsed is logged and skipped. The process's working directory is left alone.
void LoadDeclarations(DeclarationRegistry& registry, irr::io::IFileSystem& fileSystem);
