// cvd_filecalls <tree> <allow-list>: fails (exit 1, one line per call) when
// a source under <tree>/src, outside src/platform/disk, calls the system or
// Qt on files itself instead of through the disk layer:
//   - a system file call qualified from the global namespace (::open(,
//     ::fsync(, ...), anywhere;
//   - the same call unqualified (fsync(fd)), in a source that includes a
//     header declaring such calls (<unistd.h>, <fcntl.h>, <sys/stat.h>, ...):
//     a declaration of a function of the same name (bool write(...)) is not
//     a call, nor is a member's call (f.close(), p->read(), ntx::write()),
//     nor a call of a callable of the source's own (auto write = [&]...);
//   - Qt's classes that look at, list, open or write files: QFileInfo,
//     QDirIterator, QSaveFile, QTemporaryFile, QTemporaryDir, QLockFile,
//     QStorageInfo, QFileDevice, QFileSystemWatcher; QFile, but for its name
//     conversions (QFile::encodeName, QFile::decodeName); a QDir's listings
//     (entryList, entryInfoList) and its calls on the disk (exists, mkdir,
//     mkpath, rmdir, rmpath, remove, rename, removeRecursively, count,
//     isEmpty, canonicalPath, isReadable), and a QDir held in a variable.
// Comments, string and character literals and #include lines are not read.
// The allow-list names, one a line, a source that must read through Qt or
// the system itself, and why: "<path> : <reason>". An entry without a reason,
// or naming a source that makes no such call (any more), fails the check too.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::set<std::string> kSystemCalls = {
    "open", "open64", "openat", "openat64", "creat", "creat64", "pread", "pread64", "pwrite", "pwrite64", "read",
    "readv", "preadv", "write", "writev", "pwritev", "close", "stat", "stat64", "lstat", "lstat64", "fstat", "fstat64",
    "fstatat", "fstatat64", "statx", "fcntl", "fcntl64", "flock", "lockf", "ftruncate", "ftruncate64", "truncate",
    "fsync", "fdatasync", "sync_file_range", "rename", "renameat", "renameat2", "unlink", "unlinkat", "mkdir",
    "mkdirat", "rmdir", "opendir", "fdopendir", "readdir", "readdir64", "closedir", "access", "faccessat", "euidaccess",
    "link", "linkat", "symlink", "symlinkat", "readlink", "mkstemp", "mkostemp", "mkstemps", "dup", "dup2", "dup3",
    "fchmod", "chmod", "futimens", "utimensat", "statfs", "fstatfs", "sendfile", "copy_file_range", "fopen",
    "freopen", "realpath", "fallocate", "posix_fallocate", "lseek"};

// Headers that declare the system's file calls: a source that includes one
// may call them unqualified.
const std::vector<std::string> kSystemHeaders = {"unistd.h", "fcntl.h", "sys/stat.h", "dirent.h", "sys/file.h",
                                                 "sys/statfs.h", "sys/vfs.h", "sys/sendfile.h", "stdio.h", "cstdio"};

const std::set<std::string> kQtFileClasses = {"QFileInfo",      "QFileInfoList", "QDirIterator", "QSaveFile",
                                              "QTemporaryFile", "QTemporaryDir", "QLockFile",    "QStorageInfo",
                                              "QFileDevice",    "QFileSystemWatcher"};

// A QDir's calls on the disk but its listings (told as listings, below).
const std::set<std::string> kQDirDiskCalls = {"exists",  "mkdir",  "mkpath",           "rmdir", "rmpath",
                                              "remove",  "rename", "removeRecursively", "count", "isEmpty",
                                              "canonicalPath", "isReadable", "refresh"};

// Words after which a name and "(" are a call, not a declaration.
const std::set<std::string> kCallContext = {"return", "else", "do", "case", "throw", "co_return", "co_yield", "and",
                                            "or", "not"};

bool ident(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The text with comments, literals and #include lines blanked (line breaks kept).
std::string code(const std::string& text)
{
    std::string out = text;
    size_t i = 0;
    const size_t n = text.size();
    bool lineStart = true;
    auto blank = [&](size_t from, size_t to) {
        for (size_t k = from; k < to && k < n; ++k)
            if (out[k] != '\n')
                out[k] = ' ';
    };
    while (i < n) {
        const char c = text[i];
        if (lineStart) {
            size_t k = i;
            while (k < n && (text[k] == ' ' || text[k] == '\t'))
                ++k;
            if (text.compare(k, 1, "#") == 0) {
                size_t w = k + 1;
                while (w < n && (text[w] == ' ' || text[w] == '\t'))
                    ++w;
                if (text.compare(w, 7, "include") == 0) {
                    size_t e = text.find('\n', w);
                    if (e == std::string::npos)
                        e = n;
                    blank(i, e);
                    i = e;
                    continue;
                }
            }
        }
        lineStart = c == '\n';
        if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            size_t e = text.find('\n', i);
            if (e == std::string::npos)
                e = n;
            blank(i, e);
            i = e;
            continue;
        }
        if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            size_t e = text.find("*/", i + 2);
            e = e == std::string::npos ? n : e + 2;
            blank(i, e);
            i = e;
            continue;
        }
        if (c == 'R' && i + 1 < n && text[i + 1] == '"' && (i == 0 || !ident(text[i - 1]))) {
            const size_t open = text.find('(', i + 2);
            if (open != std::string::npos) {
                const std::string end = ")" + text.substr(i + 2, open - i - 2) + "\"";
                size_t e = text.find(end, open);
                e = e == std::string::npos ? n : e + end.size();
                blank(i, e);
                i = e;
                continue;
            }
        }
        if (c == '"' || (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(text[i - 1]))
                                         && i + 1 < n && std::isxdigit(static_cast<unsigned char>(text[i + 1]))))) {
            size_t k = i + 1;
            while (k < n && text[k] != c && text[k] != '\n') {
                if (text[k] == '\\')
                    ++k;
                ++k;
            }
            blank(i, k + 1);
            i = k + 1;
            continue;
        }
        ++i;
    }
    return out;
}

struct Finding {
    size_t line;
    std::string what;
};

size_t lineAt(const std::string& s, size_t pos)
{
    return size_t(std::count(s.begin(), s.begin() + long(pos), '\n')) + 1;
}

// The word ending just before `pos` (skipping blanks), or "" when the text
// there does not end in a word.
std::string wordBefore(const std::string& s, size_t pos)
{
    size_t k = pos;
    while (k > 0 && std::isspace(static_cast<unsigned char>(s[k - 1])))
        --k;
    size_t b = k;
    while (b > 0 && ident(s[b - 1]))
        --b;
    return s.substr(b, k - b);
}

// The first character before `pos` that is not blank (0 at the start).
char charBefore(const std::string& s, size_t pos)
{
    size_t k = pos;
    while (k > 0 && std::isspace(static_cast<unsigned char>(s[k - 1])))
        --k;
    return k > 0 ? s[k - 1] : 0;
}

// The position after the parentheses opening at `pos` (npos when unbalanced).
size_t afterParens(const std::string& s, size_t pos)
{
    int depth = 0;
    for (size_t k = pos; k < s.size(); ++k) {
        if (s[k] == '(')
            ++depth;
        else if (s[k] == ')' && --depth == 0)
            return k + 1;
    }
    return std::string::npos;
}

size_t skipBlanks(const std::string& s, size_t k)
{
    while (k < s.size() && std::isspace(static_cast<unsigned char>(s[k])))
        ++k;
    return k;
}

std::vector<Finding> scan(const std::string& text)
{
    std::vector<Finding> found;
    bool systemHeaders = false;
    for (const std::string& h : kSystemHeaders)
        for (const char* open : {"<", "\""})
            if (text.find(std::string("include ") + open + h) != std::string::npos
                || text.find(std::string("include") + open + h) != std::string::npos)
                systemHeaders = true;
    const std::string s = code(text);
    // Names the source gives its own callables ("auto write = [&](...)"):
    // a bare call of one is no system call.
    std::set<std::string> own;
    for (size_t a = s.find("auto"); a != std::string::npos; a = s.find("auto", a + 4)) {
        if ((a > 0 && ident(s[a - 1])) || (a + 4 < s.size() && ident(s[a + 4])))
            continue;
        size_t b = skipBlanks(s, a + 4);
        while (b < s.size() && (s[b] == '&' || s[b] == '*'))
            b = skipBlanks(s, b + 1);
        size_t e = b;
        while (e < s.size() && ident(s[e]))
            ++e;
        if (e > b && skipBlanks(s, e) < s.size() && s[skipBlanks(s, e)] == '=')
            own.insert(s.substr(b, e - b));
    }
    for (size_t i = 0; i < s.size();) {
        if (!ident(s[i]) || (i > 0 && ident(s[i - 1]))) {
            ++i;
            continue;
        }
        size_t e = i;
        while (e < s.size() && ident(s[e]))
            ++e;
        const std::string word = s.substr(i, e - i);
        const size_t next = skipBlanks(s, e);
        const bool called = next < s.size() && s[next] == '(';
        if (called && kSystemCalls.count(word)) {
            const char before = charBefore(s, i);
            const bool global = before == ':' && i >= 2 && s[i - 1] == ':' && s[i - 2] == ':'
                                && !ident(charBefore(s, i - 2)) && charBefore(s, i - 2) != '>';
            bool bare = false;
            if (!global && before != '.' && before != ':' && before != '>' && before != '~' && systemHeaders
                && !own.count(word)) {
                const std::string w = wordBefore(s, i);
                const bool declaration = (!w.empty() && !kCallContext.count(w)) || before == '*' || before == '&';
                bare = !declaration;
            }
            if (global || bare)
                found.push_back({lineAt(s, i), (global ? "::" : "") + word + "(): a system file call"});
        } else if (kQtFileClasses.count(word)) {
            found.push_back({lineAt(s, i), word + ": Qt's file class"});
        } else if (word == "QFile") {
            const bool conversion = s.compare(next, 2, "::") == 0
                                    && (s.compare(skipBlanks(s, next + 2), 10, "encodeName") == 0
                                        || s.compare(skipBlanks(s, next + 2), 10, "decodeName") == 0);
            if (!conversion)
                found.push_back({lineAt(s, i), "QFile: Qt's file class (only its name conversions are no file call)"});
        } else if (word == "QDir") {
            // QDir(...) or QDir::name(...), then .call( of the disk; or a QDir variable.
            size_t k = next;
            if (s.compare(k, 2, "::") == 0) {
                k = skipBlanks(s, k + 2);
                while (k < s.size() && ident(s[k]))
                    ++k;
                k = skipBlanks(s, k);
            }
            if (k < s.size() && s[k] == '(') {
                const size_t after = afterParens(s, k);
                if (after != std::string::npos) {
                    size_t m = skipBlanks(s, after);
                    if (m < s.size() && s[m] == '.') {
                        m = skipBlanks(s, m + 1);
                        size_t me = m;
                        while (me < s.size() && ident(s[me]))
                            ++me;
                        if (kQDirDiskCalls.count(s.substr(m, me - m)))
                            found.push_back({lineAt(s, i), "QDir(...)." + s.substr(m, me - m) + "(): a call on the disk"});
                    }
                }
            } else if (k == next && k < s.size() && ident(s[k])) {
                found.push_back({lineAt(s, i), "QDir held in a variable: its calls go to the disk"});
            }
        } else if ((word == "entryList" || word == "entryInfoList") && called
                   && (charBefore(s, i) == '.' || charBefore(s, i) == '>')) {
            found.push_back({lineAt(s, i), word + "(): a folder's listing through Qt"});
        }
        i = e;
    }
    return found;
}

std::string trim(const std::string& t)
{
    const size_t b = t.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return std::string();
    const size_t e = t.find_last_not_of(" \t\r");
    return t.substr(b, e - b + 1);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: cvd_filecalls <tree> <allow-list>\n";
        return 2;
    }
    const fs::path tree = argv[1];
    int failures = 0;
    std::map<std::string, std::string> allowed;   // path -> reason
    {
        std::ifstream list(argv[2]);
        if (!list) {
            std::cerr << argv[2] << ": cannot be read\n";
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
            const std::string path = trim(t.substr(0, colon));
            const std::string reason = colon == std::string::npos ? std::string() : trim(t.substr(colon + 3));
            if (reason.empty()) {
                std::cout << argv[2] << ":" << number << ": " << path << ": an allowed source without its reason\n";
                ++failures;
                continue;
            }
            allowed[path] = reason;
        }
    }
    std::vector<fs::path> sources;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(tree / "src")) {
        const std::string ext = e.path().extension().string();
        if (e.is_regular_file() && (ext == ".cpp" || ext == ".h"))
            sources.push_back(e.path());
    }
    std::sort(sources.begin(), sources.end());
    std::set<std::string> usedAllowances;
    size_t calls = 0;
    for (const fs::path& p : sources) {
        const std::string rel = fs::relative(p, tree).generic_string();
        if (rel.rfind("src/platform/disk/", 0) == 0)
            continue;
        std::ifstream in(p, std::ios::binary);
        std::stringstream buf;
        buf << in.rdbuf();
        const std::vector<Finding> found = scan(buf.str());
        if (found.empty())
            continue;
        if (allowed.count(rel)) {
            usedAllowances.insert(rel);
            continue;
        }
        for (const Finding& f : found) {
            std::cout << rel << ":" << f.line << ": " << f.what << " outside the disk layer (src/platform/disk)\n";
            ++calls;
        }
    }
    for (const auto& [path, reason] : allowed)
        if (!usedAllowances.count(path)) {
            std::cout << path << ": allowed, but it makes no file call of its own (any more): drop it from "
                      << argv[2] << "\n";
            ++failures;
        }
    if (calls > 0)
        std::cout << calls << " file call(s) outside the disk layer\n";
    return calls > 0 || failures > 0 ? 1 : 0;
}
