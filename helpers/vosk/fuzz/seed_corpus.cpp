/*
 * Writes the vosk fuzz target's seed corpus (corpus/resume_record/): records of both directions
 * as the copy helper itself writes them. Run by hand when the record's form changes:
 * vosk_fuzz_seeds helpers/vosk/fuzz/corpus
 */
#include "vosk/resume_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vosk_fuzz_seeds CORPUS_ROOT\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "resume_record";
    std::filesystem::create_directories(folder);
    vosk::ResumeRecord download{vosk::Direction::download,
                                "/srv/data/archive 1.tar",
                                1 << 20,
                                1766100000,
                                2049,
                                912345,
                                65536,
                                1766100100,
                                65536};
    vosk::ResumeRecord upload{
        vosk::Direction::upload, "upload/caf\xc3\xa9.bin", 0, 0, 2049, 77, 4096, 1766100200, 0};
    std::ofstream(folder / "download") << download.encode();
    std::ofstream(folder / "upload") << upload.encode();
    return 0;
}
