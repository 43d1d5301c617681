#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kit {

class PhotoCatalog;

// Makes the catalog and the library folder agree, at open: after a crash between a change's
// renames and its commit, after a file was deleted by hand, or to rebuild a catalog from scratch.
// A file without a row is probed and added (a crash only ever leaves whole originals under their
// final names, so none is lost); one that is no photo or movie, and a hidden leftover of an
// unfinished copy, is removed; a row without its file is removed. Sound only under the library's
// lock held exclusively (LibraryLock): importers hold it from their first file placed to their
// commit, so what it finds is never another process's import in progress.
// Thread contract: called by PhotoLibrary while it opens, before anyone else uses the catalog.
class CatalogReconciler {
public:
    struct Report {
        std::vector<std::string> addedFiles;
        std::vector<std::string> removedFiles; // with the reason in brackets
        std::vector<std::string> removedRows;  // "<localIdentifier> (<fileName>)"
        std::string error;                     // the catalog refused a change
    };

    static Report reconcile(PhotoCatalog& catalog, const std::filesystem::path& directory);
    // The catalog's own files (Photos.sqlite and its journal, the kept-aside copies) and the
    // library's lock file are no assets.
    static bool isLibraryFile(const std::string& name);
};

}
