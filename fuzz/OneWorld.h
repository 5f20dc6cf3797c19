// For targets that keep one world between inputs. What an input leaves in that world
// (accounts, caches, loaded pictures) is not freed by the next one, so libFuzzer's leak
// check after every input would rerun and scan nearly every input. It is turned off here
// (a flag given on the command line still wins); LeakSanitizer still checks the whole
// process when it exits.
#pragma once

#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static char flag[] = "-detect_leaks=0";
    static std::vector<char*> args;
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + (args.empty() ? 0 : 1), flag);
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size()) - 1;
    *argv = args.data();
    return 0;
}
