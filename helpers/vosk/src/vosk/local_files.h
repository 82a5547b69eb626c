/*
 * The local side of a copy, on descriptors so that no step follows a link: a folder held open
 * (LocalFolder), names created in it only when they are new (files 0600, folders 0700,
 * O_EXCL|O_NOFOLLOW), and its entries read without following links; a file created for a copy
 * that goes again unless the copy keeps it (CreatedFile). Also the one check of a name that came
 * from the server before it is joined to anything local.
 */
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

namespace vosk {

// A descriptor that closes itself.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor();
    Descriptor(Descriptor &&other) noexcept : fd_(other.release()) {}
    Descriptor &operator=(Descriptor &&other) noexcept;
    int get() const { return fd_; }
    int release();

private:
    int fd_;
};

struct LocalEntry {
    std::string name;
    struct stat info; // of the entry itself, never of what a link points to
};

class LocalFolder {
public:
    // The folder at path, opened without following a link in its last component. Throws
    // FatalError.
    static LocalFolder open(const std::string &path);
    // The folder that holds path's last component, and that component.
    static LocalFolder parentOf(const std::string &path, std::string &name);

    // A new file, created exclusively for writing; throws FatalError ("conflicting local names"
    // when the name exists).
    Descriptor createFile(const std::string &name) const;
    // A new folder, made and opened; throws FatalError as createFile.
    LocalFolder createFolder(const std::string &name) const;
    // A folder entry opened for reading, after its type was checked: a regular file or a folder,
    // never through a link. Throws FatalError.
    Descriptor openFile(const std::string &name) const;
    LocalFolder openFolder(const std::string &name) const;
    // The entry's own type, never what a link points to; false when it does not exist.
    bool examine(const std::string &name, struct stat &info) const;
    // Every entry but "." and "..", in name order.
    std::vector<LocalEntry> entries() const;
    const std::string &path() const { return path_; }
    int fd() const { return fd_.get(); }

private:
    LocalFolder(Descriptor fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}
    std::string child(const std::string &name) const;

    Descriptor fd_;
    std::string path_; // for messages
};

// A new file of a folder (LocalFolder::createFile), removed again when it is dropped before
// keep(): a download that fails leaves nothing under the name it was writing. Only the very file
// created goes, never one put under its name meanwhile.
class CreatedFile {
public:
    CreatedFile(const LocalFolder &folder, std::string name);
    ~CreatedFile();
    CreatedFile(const CreatedFile &) = delete;
    CreatedFile &operator=(const CreatedFile &) = delete;
    int get() const { return file_.get(); }
    void keep() { kept_ = true; }

private:
    const LocalFolder &folder_;
    std::string name_;
    Descriptor file_;
    bool kept_ = false;
};

// The last component of a path ("/a/b/" gives "b").
std::string lastComponent(const std::string &path);

// name under folder, with one slash between them; for local and remote paths alike.
std::string joined(const std::string &folder, const std::string &name);

// False for a name the server sent that must never become part of a local path: empty, "." or
// "..", holding "/" or NUL, or longer than a local name may be (ssh::sftp::maxName).
bool safeRemoteName(const std::string &name);

} // namespace vosk
