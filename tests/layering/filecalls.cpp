// cvd_filecalls <nm> <readelf> <tree> <allow-list> <objects>: fails (exit 1,
// one line per call) when an object compiled from a source under <tree>/src,
// outside the disk layer (src/platform/disk), references a file call of the
// system, of the C++ library or of Qt itself instead of going through the
// disk layer.
//
// The check reads symbols, not text: whatever the spelling of a call (::fsync,
// std::fopen, a using-declaration, a macro, a function's address, a call
// through a header's declarations, a stream of the C++ library, any file
// name), the compiled object references the function it calls. It reads the
// undefined symbols of each object's ELF symbol table (what nm -u shows),
// demangled as nm -C shows them. What counts
// as a file call (fileCall below):
//   - the C library's calls on files, folders and descriptors (open, read,
//     write, fsync, fcntl, flock, stat, rename, unlink, mkdir, opendir, fopen,
//     remove, realpath, ...), with the 64-bit, __xstat-style and fortified
//     variants glibc exports, glibc's own names for them (__open, __write,
//     __close, __libc_pwrite, __open64_nocancel, ...) and a reference bound
//     to a version of the library (fsync@GLIBC_2.2.5, by .symver);
//   - the calls that write or read through a descriptor without a call of
//     its own on it: a memory mapping (mmap, mremap, msync), asynchronous
//     reads and writes (aio_write, lio_listio, io_uring_*), transfers
//     between descriptors (splice, tee, vmsplice), and ioctl (FICLONE
//     clones a file, others change it);
//   - the calls whose symbol does not say what they do, refused whatever
//     their arguments: syscall (a system call by its number; the number is
//     an argument, which a source may spell as a bare number, a macro or a
//     variable, so no reading of the source can tell it), mmap and ioctl
//     (their flags and requests are arguments too), and dlsym, dlvsym and
//     QLibrary::resolve (a function found by its name at run time, which
//     may be any of these);
//   - the calls that hand a command to the shell (system, popen, wordexp),
//     which may work on any file, and the file actions of a process started
//     with posix_spawn that open a file or enter a folder
//     (posix_spawn_file_actions_addopen, _addchdir_np, _addfchdir_np);
//   - the C++ library's std::filesystem (std::experimental::filesystem and
//     any other namespace of std named filesystem too) and its file streams
//     (std::ofstream, std::ifstream, std::fstream, std::filebuf);
//   - Qt's file classes (QFile, QSaveFile, QFileInfo, QDirIterator,
//     QTemporaryFile, QTemporaryDir, QLockFile, QFileDevice, QStorageInfo,
//     QFileSystemWatcher, QSettings), QDir but for its calls on names alone
//     (kQDirNames), and every Qt call that opens a file by its name
//     (QImage/QPixmap load and save by name, QImageReader/QImageWriter on a
//     named file, QPrinter::setOutputFileName, QPdfWriter(QString), ...).
//
// <objects> names the objects to read, one target a line:
//   <target> TAB <target's source folder> TAB <object>;<object>;...
// (the build writes it with $<TARGET_OBJECTS:...>). An object is compiled
// from one source (<folder>/<source>.o) or, in a unity build, from the
// sources its unit includes (Unity/unity_N_cxx.cxx); an object whose sources
// lie outside <tree>/src, or all in the disk layer's folder, is not read.
// Every source under <tree>/src (outside the disk layer) must be compiled
// into an object read, so a source no target reads cannot pass unseen; an
// object not built fails the check too.
//
// A call found is placed in its source and line through the object's debug
// information (nm -l, only for an object with a call); a call the debug
// information places in a header (an inline function of the C++ library) or
// in an object without it names the header and every source of the unit.
//
// The allow-list names, one a line, a source that must read through Qt or
// the system itself, and why: "<path> : <reason>", or "<path> (<call>, ...)
// : <reason>" to let only the calls named pass (a C call by its name, as
// "mmap"; a C++ one by its qualified name, as "QFile::exists"), so that any
// other file call of that source is refused. Its calls pass only in an
// object compiled from it alone (the build keeps an allowed source out of
// unity units). An entry without a reason, naming a source of no object of
// its own, whose object makes no file call (any more), or naming a call its
// object does not make (any more), fails the check.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <elf.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kDiskFolder = "src/platform/disk/";

// The C library's calls on files, folders and their descriptors, as the
// symbols an object references (glibc's 64-bit and fortified variants
// included). Memory mappings are no file call of their own: a file's
// mapping needs a descriptor, opened by one of these.
const std::set<std::string> kSystemCalls = {
    "open", "open64", "openat", "openat64", "openat2", "creat", "creat64", "__open_2", "__open64_2", "__openat_2",
    "__openat64_2", "read", "pread", "pread64", "readv", "preadv", "preadv64", "preadv2", "__read_chk", "__pread_chk",
    "__pread64_chk", "write", "pwrite", "pwrite64", "writev", "pwritev", "pwritev64", "pwritev2", "close",
    "close_range", "lseek", "lseek64", "dup", "dup2", "dup3", "fcntl", "fcntl64", "flock", "lockf", "lockf64", "fsync",
    "fdatasync", "syncfs", "sync_file_range", "stat", "stat64", "lstat", "lstat64", "fstat", "fstat64", "fstatat",
    "fstatat64", "statx", "__xstat", "__xstat64", "__lxstat", "__lxstat64", "__fxstat", "__fxstat64", "__fxstatat",
    "__fxstatat64", "statfs", "statfs64", "fstatfs", "fstatfs64", "statvfs", "statvfs64", "fstatvfs", "fstatvfs64",
    "access", "faccessat", "euidaccess", "eaccess", "truncate", "truncate64", "ftruncate", "ftruncate64",
    "fallocate", "fallocate64", "posix_fallocate", "posix_fallocate64", "posix_fadvise", "posix_fadvise64", "rename",
    "renameat", "renameat2", "unlink", "unlinkat", "remove", "link", "linkat", "symlink", "symlinkat", "readlink",
    "readlinkat", "__readlink_chk", "__readlinkat_chk", "realpath", "__realpath_chk", "canonicalize_file_name",
    "mkdir", "mkdirat", "rmdir", "mkfifo", "mkfifoat", "mknod", "mknodat", "chdir", "fchdir", "opendir",
    "fdopendir", "readdir", "readdir64", "readdir_r", "readdir64_r", "closedir", "rewinddir", "scandir",
    "scandir64", "scandirat", "getdents64", "glob", "glob64", "ftw", "ftw64", "nftw", "nftw64", "chmod", "fchmod",
    "fchmodat", "chown", "fchown", "lchown", "fchownat", "utime", "utimes", "lutimes", "futimes", "futimens",
    "utimensat", "mkstemp", "mkstemp64", "mkostemp", "mkostemp64", "mkstemps", "mkstemps64", "mkostemps",
    "mkostemps64", "mkdtemp", "tmpfile", "tmpfile64", "tmpnam", "tempnam", "fopen", "fopen64", "freopen",
    "freopen64", "fdopen", "sendfile", "sendfile64", "copy_file_range", "inotify_add_watch", "__xmknod",
    "__xmknodat", "readahead", "name_to_handle_at", "open_by_handle_at", "setxattr", "lsetxattr", "fsetxattr",
    "getxattr", "lgetxattr", "fgetxattr", "listxattr", "llistxattr", "flistxattr", "removexattr", "lremovexattr",
    "fremovexattr", "shm_open", "shm_unlink"};

// Calls that are file calls for a reason of their own (what they do is not
// a call on a file by its name, or cannot be told from the symbol).
const std::map<std::string, std::string> kOtherCalls = [] {
    std::map<std::string, std::string> m;
    const std::string mapping = "a memory mapping (one of a file, shared, writes that file; its flags are not in "
                                "the symbol)";
    for (const char* c : {"mmap", "mmap64", "mremap", "msync", "remap_file_pages"})
        m[c] = mapping;
    const std::string async = "an asynchronous read or write on a descriptor";
    for (const char* c : {"aio_read", "aio_read64", "aio_write", "aio_write64", "aio_fsync", "aio_fsync64",
                          "aio_cancel", "aio_cancel64", "lio_listio", "lio_listio64", "io_setup", "io_submit"})
        m[c] = async;
    for (const char* c : {"splice", "tee", "vmsplice"})
        m[c] = "a transfer between descriptors";
    m["ioctl"] = "a control call on a descriptor (FICLONE clones a file, others change one; its request is not "
                 "in the symbol)";
    m["syscall"] = "a system call by its number (the number is not in the symbol, so every one is refused)";
    const std::string shell = "a command handed to the shell, which may work on any file";
    for (const char* c : {"system", "popen", "wordexp"})
        m[c] = shell;
    const std::string spawn = "a file opened or a folder entered for a process started with posix_spawn";
    for (const char* c : {"posix_spawn_file_actions_addopen", "posix_spawn_file_actions_addchdir_np",
                          "posix_spawn_file_actions_addfchdir_np"})
        m[c] = spawn;
    const std::string lookup = "a function found by its name at run time (which may be any file call)";
    for (const char* c : {"dlsym", "dlvsym", "QLibrary::resolve"})
        m[c] = lookup;
    return m;
}();

// Qt's classes whose every call looks at, lists, opens or writes files.
const std::set<std::string> kQtFileClasses = {
    "QFile",     "QSaveFile",    "QFileInfo",          "QDirIterator", "QTemporaryFile", "QTemporaryDir",
    "QLockFile", "QFileDevice",  "QFileSystemWatcher", "QStorageInfo", "QSettings"};

// QDir's calls on names alone (the path it holds, the process's own
// folders), which touch no file: any other call of QDir goes to the disk.
const std::set<std::string> kQDirNames = {
    "QDir",         "~QDir",          "operator=",      "swap",           "path",         "setPath",
    "filePath",     "absoluteFilePath", "absolutePath", "relativeFilePath", "dirName",    "cleanPath",
    "toNativeSeparators", "fromNativeSeparators", "isRelativePath", "isAbsolutePath", "isRelative", "isAbsolute",
    "isRoot",       "currentPath",    "homePath",       "tempPath",       "rootPath",     "current",
    "home",         "temp",           "root",           "separator",      "listSeparator", "nameFilters",
    "setNameFilters", "filter",       "setFilter",      "sorting",        "setSorting",   "match"};

// Qt's calls that open a file by its name: class, member (the class's own
// name for a constructor), and the first parameter when only the calls
// taking a name do so ("" for any).
struct NamedOpen {
    std::string cls;
    std::string member;
    std::string firstParam;
};
const std::vector<NamedOpen> kQtNamedOpens = {
    {"QImage", "QImage", "QString const&"},       {"QImage", "load", "QString const&"},
    {"QImage", "save", "QString const&"},         {"QPixmap", "QPixmap", "QString const&"},
    {"QPixmap", "load", "QString const&"},        {"QPixmap", "save", "QString const&"},
    {"QImageReader", "QImageReader", "QString const&"}, {"QImageReader", "setFileName", ""},
    {"QImageReader", "imageFormat", "QString const&"}, {"QImageWriter", "QImageWriter", "QString const&"},
    {"QImageWriter", "setFileName", ""},          {"QPicture", "load", "QString const&"},
    {"QPicture", "save", "QString const&"},       {"QIcon", "QIcon", "QString const&"},
    {"QIcon", "addFile", ""},                     {"QMovie", "QMovie", "QString const&"},
    {"QMovie", "setFileName", ""},                {"QTextDocumentWriter", "QTextDocumentWriter", "QString const&"},
    {"QTextDocumentWriter", "setFileName", ""},   {"QFontDatabase", "addApplicationFont", ""},
    {"QPrinter", "setOutputFileName", ""},        {"QPdfWriter", "QPdfWriter", "QString const&"},
    {"QProcess", "setStandardInputFile", ""},     {"QProcess", "setStandardOutputFile", ""},
    {"QProcess", "setStandardErrorFile", ""},     {"QProcess", "setWorkingDirectory", ""}};

// Prefixes the demangler puts before the entity a symbol belongs to.
const std::vector<std::string> kSymbolPrefixes = {
    "vtable for ",        "VTT for ",           "typeinfo for ",     "typeinfo name for ",
    "construction vtable for ", "non-virtual thunk to ", "virtual thunk to ", "covariant return thunk to ",
    "guard variable for ", "reference temporary #0 for "};

struct Parsed {
    std::string head;    // the qualified name, template arguments kept
    std::string params;  // the parameter list, without its parentheses
};

// The qualified name of a demangled symbol ("QImage::save" of
// "QImage::save(QString const&, char const*, int) const"), with its
// parameters; a function template's return type is dropped.
Parsed parse(std::string s)
{
    for (bool stripped = true; stripped;) {
        stripped = false;
        for (const std::string& p : kSymbolPrefixes)
            if (s.rfind(p, 0) == 0) {
                s = s.substr(p.size());
                stripped = true;
            }
    }
    int depth = 0;
    size_t open = std::string::npos;
    size_t lastSpace = std::string::npos;
    for (size_t i = 0; i < s.size();) {
        if (depth == 0 && s.compare(i, 8, "operator") == 0 && (i == 0 || s[i - 1] == ':' || s[i - 1] == ' ')) {
            // An operator's name: its symbols are no brackets.
            i += 8;
            if (s.compare(i, 2, "()") == 0)
                i += 2;
            else
                while (i < s.size() && std::string("<>=!+-*/%^&|~[],").find(s[i]) != std::string::npos)
                    ++i;
            continue;
        }
        const char c = s[i];
        if (c == '<')
            ++depth;
        else if (c == '>')
            --depth;
        else if (depth == 0 && c == ' ')
            lastSpace = i;
        else if (depth == 0 && c == '(') {
            open = i;
            break;
        }
        ++i;
    }
    Parsed p;
    p.head = s.substr(0, open);
    // A function template's symbol begins with its return type.
    if (lastSpace != std::string::npos && lastSpace < p.head.size()
        && !(lastSpace >= 8 && p.head.compare(lastSpace - 8, 8, "operator") == 0))
        p.head = p.head.substr(lastSpace + 1);
    if (open != std::string::npos) {
        int d = 0;
        size_t close = s.size();
        for (size_t i = open; i < s.size(); ++i) {
            if (s[i] == '(')
                ++d;
            else if (s[i] == ')' && --d == 0) {
                close = i;
                break;
            }
        }
        p.params = s.substr(open + 1, close - open - 1);
    }
    return p;
}

// The class (or namespace) and member of a qualified name: the last "::"
// outside template arguments divides them.
std::pair<std::string, std::string> split(const std::string& head)
{
    int depth = 0;
    size_t cut = std::string::npos;
    for (size_t i = 0; i + 1 < head.size(); ++i) {
        if (head[i] == '<')
            ++depth;
        else if (head[i] == '>')
            --depth;
        else if (depth == 0 && head[i] == ':' && head[i + 1] == ':')
            cut = i;
    }
    if (cut == std::string::npos)
        return {std::string(), head};
    return {head.substr(0, cut), head.substr(cut + 2)};
}

std::string firstParam(const std::string& params)
{
    int depth = 0;
    for (size_t i = 0; i < params.size(); ++i) {
        if (params[i] == '<' || params[i] == '(')
            ++depth;
        else if (params[i] == '>' || params[i] == ')')
            --depth;
        else if (depth == 0 && params[i] == ',')
            return params.substr(0, i);
    }
    return params;
}

bool startsWith(const std::string& s, const std::string& p)
{
    return s.rfind(p, 0) == 0;
}

// The C library's call a C symbol names: glibc exports many calls under
// names of its own as well ("__open", "__libc_pwrite", "__open64_nocancel",
// "__read_chk"): the name without those marks. A name without them, or a
// C++ one, is returned as it is.
std::string libraryCall(const std::string& symbol)
{
    if (symbol.find_first_of(":( <") != std::string::npos || !startsWith(symbol, "__"))
        return symbol;
    std::string s = symbol.substr(startsWith(symbol, "__libc_") ? 7 : 2);
    for (bool stripped = true; stripped;) {
        stripped = false;
        for (const char* suffix : {"_nocancel", "_chk", "_2"}) {
            const size_t n = std::strlen(suffix);
            if (s.size() > n && s.compare(s.size() - n, n, suffix) == 0) {
                s.resize(s.size() - n);
                stripped = true;
            }
        }
    }
    return s;
}

// The namespaces and classes a qualified name lies in, outside template
// arguments ("std", "experimental", "filesystem", "v1" of
// "std::experimental::filesystem::v1::remove").
std::vector<std::string> scopesOf(const std::string& head)
{
    std::vector<std::string> out;
    int depth = 0;
    size_t begin = 0;
    for (size_t i = 0; i + 1 < head.size(); ++i) {
        if (head[i] == '<')
            ++depth;
        else if (head[i] == '>')
            --depth;
        else if (depth == 0 && head[i] == ':' && head[i + 1] == ':') {
            out.push_back(head.substr(begin, i - begin));
            begin = i + 2;
            ++i;
        }
    }
    return out;
}

// What makes a demangled undefined symbol (without its version) a file
// call, or nothing.
std::optional<std::string> fileCall(const std::string& symbol)
{
    const std::string call = libraryCall(symbol);
    if (kSystemCalls.count(symbol) || kSystemCalls.count(call))
        return std::string("a file call of the C library");
    if (kOtherCalls.count(call))
        return kOtherCalls.at(call);
    if (startsWith(call, "io_uring_"))
        return std::string("an asynchronous read or write on a descriptor (io_uring)");
    const Parsed p = parse(symbol);
    if (p.head.find("::") != std::string::npos && kOtherCalls.count(p.head))
        return kOtherCalls.at(p.head);
    // std::filesystem, std::experimental::filesystem, and any other
    // namespace of the C++ library by that name (libc++'s std::__fs::filesystem).
    const std::vector<std::string> scopes = scopesOf(p.head);
    if (!scopes.empty() && scopes.front() == "std"
        && std::find(scopes.begin(), scopes.end(), "filesystem") != scopes.end())
        return std::string("a file call of the C++ library (std::filesystem)");
    for (const char* stream : {"std::basic_ofstream<", "std::basic_ifstream<", "std::basic_fstream<",
                               "std::basic_filebuf<", "std::__basic_file<"})
        if (startsWith(p.head, stream))
            return std::string("a file stream of the C++ library");
    const auto [cls, member] = split(p.head);
    if (kQtFileClasses.count(cls) || kQtFileClasses.count(p.head))
        return "Qt's file class " + (kQtFileClasses.count(cls) ? cls : p.head);
    if (cls == "QDir" && !kQDirNames.count(member))
        return std::string("a call of QDir on the disk");
    if (p.head == "QDir" && symbol != "QDir")   // QDir's vtable or type
        return std::string("a call of QDir on the disk");
    for (const NamedOpen& n : kQtNamedOpens)
        if (cls == n.cls && member == n.member
            && (n.firstParam.empty() || firstParam(p.params) == n.firstParam))
            return n.cls + " opening a file by its name";
    return std::nullopt;
}

std::string trim(const std::string& t)
{
    const size_t b = t.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return std::string();
    const size_t e = t.find_last_not_of(" \t\r");
    return t.substr(b, e - b + 1);
}

std::vector<std::string> splitOn(const std::string& s, char sep)
{
    std::vector<std::string> out;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, sep))
        if (!part.empty())
            out.push_back(part);
    return out;
}

// The output of a command, line by line; nullopt when it could not be run
// or failed.
std::optional<std::vector<std::string>> run(const std::string& command)
{
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return std::nullopt;
    std::vector<std::string> lines;
    std::string line;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, pipe)) {
        line += buf;
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            lines.push_back(line);
            line.clear();
        }
    }
    if (!line.empty())
        lines.push_back(line);
    const int status = ::pclose(pipe);
    if (status != 0)
        return std::nullopt;
    return lines;
}

std::string quoted(const std::string& s)
{
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

// An undefined symbol: its name demangled, and as nm -C shows it (with the
// version a reference is bound to, "fsync@GLIBC_2.2.5").
struct Symbol {
    std::string name;    // without its version
    std::string shown;
};

// The undefined symbols an object references (its symbol table's entries
// of no section), demangled as nm -C shows them; nullopt when the file is no
// 64-bit ELF object with a symbol table that can be read.
std::optional<std::vector<Symbol>> undefinedSymbols(const fs::path& path)
{
    std::ifstream f(path, std::ios::binary);
    Elf64_Ehdr eh{};
    if (!f.read(reinterpret_cast<char*>(&eh), sizeof eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0
        || eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_shentsize != sizeof(Elf64_Shdr))
        return std::nullopt;
    auto readAt = [&](uint64_t offset, uint64_t size) -> std::optional<std::string> {
        std::string data(size, '\0');
        f.clear();
        if (!f.seekg(std::streamoff(offset)) || !f.read(data.data(), std::streamsize(size)))
            return std::nullopt;
        return data;
    };
    uint64_t count = eh.e_shnum;
    if (count == 0) {   // more sections than the header holds: the first one says how many
        const auto first = readAt(eh.e_shoff, sizeof(Elf64_Shdr));
        if (!first)
            return std::nullopt;
        count = reinterpret_cast<const Elf64_Shdr*>(first->data())->sh_size;
    }
    const auto table = readAt(eh.e_shoff, count * sizeof(Elf64_Shdr));
    if (!table)
        return std::nullopt;
    std::vector<Elf64_Shdr> sections(count);
    std::memcpy(sections.data(), table->data(), table->size());
    std::vector<Symbol> out;
    bool symbolTable = false;
    for (const Elf64_Shdr& sh : sections) {
        if (sh.sh_type != SHT_SYMTAB || sh.sh_link >= count || sh.sh_entsize != sizeof(Elf64_Sym))
            continue;
        symbolTable = true;
        const auto syms = readAt(sh.sh_offset, sh.sh_size);
        const auto names = readAt(sections[sh.sh_link].sh_offset, sections[sh.sh_link].sh_size);
        if (!syms || !names)
            return std::nullopt;
        for (size_t k = 0; k + sizeof(Elf64_Sym) <= syms->size(); k += sizeof(Elf64_Sym)) {
            Elf64_Sym sym;
            std::memcpy(&sym, syms->data() + k, sizeof sym);
            if (sym.st_shndx != SHN_UNDEF || sym.st_name == 0 || sym.st_name >= names->size())
                continue;
            // A reference bound to a version of its library (by .symver)
            // is named "<symbol>@<version>" in an object's table.
            const std::string raw(names->c_str() + sym.st_name);
            const size_t at = raw.find('@');
            const std::string name = raw.substr(0, at);
            const std::string version = at == std::string::npos ? std::string() : raw.substr(at);
            int status = 0;
            char* demangled = name.rfind("_Z", 0) == 0 ? abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status)
                                                       : nullptr;
            Symbol symbol;
            symbol.name = demangled && status == 0 ? std::string(demangled) : name;
            symbol.shown = symbol.name + version;
            out.push_back(symbol);
            std::free(demangled);
        }
    }
    if (!symbolTable)   // an object without one could hide any call
        return std::nullopt;
    return out;
}

struct Object {
    std::string target;
    fs::path path;
    std::vector<std::string> sources;   // relative to the tree: "src/..."
};

// The tree-relative name of a source path, or "" when it lies outside <tree>/src.
std::string relativeSource(const fs::path& tree, const fs::path& source)
{
    const fs::path rel = source.lexically_normal().lexically_relative(tree);
    const std::string r = rel.generic_string();
    return startsWith(r, "src/") ? r : std::string();
}

// The sources an object is compiled from: the includes of its unity unit,
// or the one source its path names under the target's object folder.
std::vector<fs::path> sourcesOf(const std::string& target, const fs::path& sourceDir, const fs::path& object)
{
    std::vector<fs::path> out;
    const std::string o = object.generic_string();
    if (o.find("/Unity/unity_") != std::string::npos) {
        std::ifstream unit(o.substr(0, o.size() - 2));   // unity_N_cxx.cxx.o -> unity_N_cxx.cxx
        std::string line;
        while (std::getline(unit, line)) {
            const std::string t = trim(line);
            if (startsWith(t, "#include \"") && t.size() > 11)
                out.push_back(fs::path(t.substr(10, t.size() - 11)));
        }
        return out;
    }
    const std::string dir = "/CMakeFiles/" + target + ".dir/";
    const size_t at = o.find(dir);
    if (at == std::string::npos)
        return out;
    std::string rel = o.substr(at + dir.size());
    if (rel.size() > 2 && rel.compare(rel.size() - 2, 2, ".o") == 0)
        rel.resize(rel.size() - 2);
    // CMake names a source outside the target's folder with "__" for "..".
    std::string path;
    for (const std::string& part : splitOn(rel, '/'))
        path += (path.empty() ? "" : "/") + (part == "__" ? std::string("..") : part);
    out.push_back(sourceDir / path);
    return out;
}

// The file the line table of an object numbers 1. GNU nm (2.40) names the
// compiled source (a unity unit) for a line of that file when the object's
// line table is of DWARF 5, where GCC gives number 1 to the first file with
// code (in a unit, one of its sources): readelf reads the table as it is.
std::string firstFileOf(const std::string& readelf, const fs::path& object)
{
    const std::string command = quoted(readelf) + " --debug-dump=rawline " + quoted(object.string()) + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return std::string();
    std::map<std::string, std::string> dirs;
    std::string file;
    enum { None, Dirs, Files } in = None;
    char buf[8192];
    while (file.empty() && std::fgets(buf, sizeof buf, pipe)) {
        const std::string line = trim(std::string(buf).substr(0, std::strcspn(buf, "\n")));
        if (startsWith(line, "The Directory Table")) {
            in = Dirs;
            continue;
        }
        if (startsWith(line, "The File Name Table")) {
            in = Files;
            continue;
        }
        // "<entry> [<dir>] (indirect line string, offset: 0x..): <name>"
        std::istringstream fields(line);
        std::string entry, dir;
        fields >> entry;
        if (in == None || entry.empty() || !std::isdigit(static_cast<unsigned char>(entry[0])))
            continue;
        if (in == Files)
            fields >> dir;
        const size_t colon = line.find("): ");
        const std::string name = colon == std::string::npos ? std::string() : line.substr(colon + 3);
        if (in == Dirs)
            dirs[entry] = name;
        else if (entry == "1")
            file = (dirs.count(dir) && !fs::path(name).is_absolute() ? dirs[dir] + "/" : std::string()) + name;
    }
    ::pclose(pipe);
    return file;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::cerr << "usage: cvd_filecalls <nm> <readelf> <tree> <allow-list> <objects>\n";
        return 2;
    }
    const std::string nm = argv[1];
    const std::string readelf = argv[2];
    const fs::path tree = fs::path(argv[3]).lexically_normal();
    const std::string allowList = argv[4];
    const std::string objectList = argv[5];
    int failures = 0;

    std::map<std::string, std::string> allowed;   // path -> reason
    std::map<std::string, std::set<std::string>> allowedCalls;   // path -> the only calls allowed, when named
    {
        std::ifstream list(allowList);
        if (!list) {
            std::cerr << allowList << ": cannot be read\n";
            return 2;
        }
        std::string line;
        size_t number = 0;
        while (std::getline(list, line)) {
            ++number;
            const std::string t = trim(line);
            if (t.empty() || t[0] == '#')
                continue;
            const size_t colon = t.find(" : ");
            std::string path = trim(t.substr(0, colon));
            const std::string reason = colon == std::string::npos ? std::string() : trim(t.substr(colon + 3));
            // "<path> (<call>, ...)": only the calls named pass.
            const size_t open = path.find('(');
            if (open != std::string::npos) {
                const size_t close = path.find(')', open);
                if (close == std::string::npos || !trim(path.substr(close + 1)).empty()) {
                    std::cout << allowList << ":" << number << ": " << path
                              << ": the calls of an allowance go in one pair of brackets after its source\n";
                    ++failures;
                    continue;
                }
                std::set<std::string> calls;
                for (const std::string& c : splitOn(path.substr(open + 1, close - open - 1), ','))
                    if (!trim(c).empty())
                        calls.insert(trim(c));
                path = trim(path.substr(0, open));
                if (calls.empty()) {
                    std::cout << allowList << ":" << number << ": " << path
                              << ": an allowance with brackets that name no call\n";
                    ++failures;
                    continue;
                }
                allowedCalls[path] = calls;
            }
            if (reason.empty()) {
                std::cout << allowList << ":" << number << ": " << path << ": an allowed source without its reason\n";
                ++failures;
                continue;
            }
            allowed[path] = reason;
        }
    }

    std::vector<Object> objects;
    {
        std::ifstream list(objectList);
        if (!list) {
            std::cerr << objectList << ": cannot be read\n";
            return 2;
        }
        std::string line;
        while (std::getline(list, line)) {
            const std::vector<std::string> fields = splitOn(line, '\t');
            if (fields.size() < 2)
                continue;
            if (fields.size() < 3)
                continue;   // a target without objects
            for (const std::string& o : splitOn(fields[2], ';')) {
                Object obj;
                obj.target = fields[0];
                obj.path = o;
                for (const fs::path& s : sourcesOf(fields[0], fields[1], o)) {
                    const std::string rel = relativeSource(tree, s);
                    if (rel.empty())
                        continue;
                    obj.sources.push_back(rel);
                }
                objects.push_back(obj);
            }
        }
    }

    // Every source of the tree is read through some object.
    std::set<std::string> covered;
    for (const Object& o : objects)
        covered.insert(o.sources.begin(), o.sources.end());
    {
        std::vector<std::string> sources;
        if (fs::is_directory(tree / "src"))
            for (const fs::directory_entry& e : fs::recursive_directory_iterator(tree / "src")) {
                const std::string ext = e.path().extension().string();
                if (e.is_regular_file()
                    && (ext == ".cpp" || ext == ".cc" || ext == ".cxx" || ext == ".c++" || ext == ".C" || ext == ".c"))
                    sources.push_back(relativeSource(tree, e.path()));
            }
        std::sort(sources.begin(), sources.end());
        for (const std::string& s : sources)
            if (!s.empty() && !startsWith(s, kDiskFolder) && !covered.count(s)) {
                std::cout << s << ": compiled into no library or program this check reads (each is read for "
                          << "its file calls)\n";
                ++failures;
            }
    }

    std::set<std::string> usedAllowances;
    std::set<std::string> ownObjects;   // allowed sources compiled alone
    size_t calls = 0;
    for (const Object& o : objects) {
        if (o.sources.empty())
            continue;   // compiled from sources outside src/ (generated, tests)
        if (std::all_of(o.sources.begin(), o.sources.end(),
                        [](const std::string& s) { return startsWith(s, kDiskFolder); }))
            continue;   // the disk layer itself
        if (!fs::exists(o.path)) {
            std::cout << o.path.generic_string() << ": object of " << o.target
                      << " not built: build it before this check\n";
            ++failures;
            continue;
        }
        const auto symbols = undefinedSymbols(o.path);
        if (!symbols) {
            std::cout << o.path.generic_string() << ": cannot be read as an ELF object\n";
            ++failures;
            continue;
        }
        struct Found {
            std::string symbol;   // as nm shows it
            std::string call;     // as an allowance names it
            std::string why;
        };
        std::vector<Found> found;
        std::set<std::string> foundCalls;
        for (const Symbol& symbol : *symbols)
            if (const auto why = fileCall(symbol.name)) {
                found.push_back({symbol.shown, libraryCall(parse(symbol.name).head), *why});
                foundCalls.insert(found.back().call);
            }
        const bool alone = o.sources.size() == 1 && o.path.generic_string().find("/Unity/") == std::string::npos;
        if (alone && allowed.count(o.sources.front())) {
            const std::string& source = o.sources.front();
            ownObjects.insert(source);
            if (!found.empty())
                usedAllowances.insert(source);
            if (!allowedCalls.count(source))
                continue;   // every call of the source is allowed
            const std::set<std::string>& only = allowedCalls.at(source);
            for (const std::string& call : only)
                if (!foundCalls.count(call)) {
                    std::cout << source << ": allowed to call " << call << ", but it makes no such call (any more): "
                              << "drop it from " << allowList << "\n";
                    ++failures;
                }
            found.erase(std::remove_if(found.begin(), found.end(),
                                       [&](const Found& f) { return only.count(f.call) > 0; }),
                        found.end());
        }
        if (found.empty())
            continue;
        // Where each call is: the object's debug information ties the
        // reference to a source and line.
        std::map<std::string, std::string> at;   // symbol -> file:line
        if (const auto located = run(quoted(nm) + " -l -u -C " + quoted(o.path.string()) + " 2>/dev/null"))
            for (const std::string& line : *located) {
                const size_t tab = line.rfind('\t');
                const std::string t = trim(line.substr(0, tab));
                if (tab == std::string::npos || t.size() < 3)
                    continue;
                at[t.substr(2)] = line.substr(tab + 1);
            }
        for (const auto& [symbol, call, why] : found) {
            std::string where;
            if (at.count(symbol)) {
                // Debug information names the file as it was compiled (a
                // compiler cache may give another checkout's path): match it
                // to the object's sources by their path under the tree.
                const std::string loc = at[symbol];
                const size_t colon = loc.rfind(':');
                std::string file = loc.substr(0, colon);
                if (fs::path(file).filename().string().rfind("unity_", 0) == 0)
                    file = firstFileOf(readelf, o.path);
                const std::string line = colon == std::string::npos ? std::string() : loc.substr(colon);
                for (const std::string& s : o.sources)
                    if (file == s || (file.size() > s.size() && file.compare(file.size() - s.size(), s.size(), s) == 0
                                      && file[file.size() - s.size() - 1] == '/'))
                        where = s + line;
                if (where.empty()) {
                    const size_t src = file.rfind("/src/");
                    where = (src == std::string::npos ? file : file.substr(src + 1)) + line + " (in a unit of ";
                    for (size_t k = 0; k < o.sources.size(); ++k)
                        where += (k ? ", " : "") + o.sources[k];
                    where += ")";
                }
            } else if (o.sources.size() == 1) {
                where = o.sources.front();
            } else {
                where = "one of ";
                for (size_t k = 0; k < o.sources.size(); ++k)
                    where += (k ? ", " : "") + o.sources[k];
            }
            std::cout << where << ": " << symbol << ": " << why << " outside the disk layer (src/platform/disk)\n";
            ++calls;
        }
    }
    for (const auto& [path, reason] : allowed) {
        if (!ownObjects.count(path)) {
            std::cout << path << ": allowed, but no object of its own is compiled from it (an allowed source is "
                      << "kept out of unity units by tests/layering/CMakeLists.txt)\n";
            ++failures;
        } else if (!usedAllowances.count(path)) {
            std::cout << path << ": allowed, but it makes no file call of its own (any more): drop it from "
                      << allowList << "\n";
            ++failures;
        }
    }
    if (calls > 0)
        std::cout << calls << " file call(s) outside the disk layer\n";
    return calls > 0 || failures > 0 ? 1 : 0;
}
