// Runs the shim in a process of its own, as a test asks on the command line,
// and prints what it saw on standard output. The tests copy this program into
// a folder of their own, beside the Zentra variant under test.
//   create MODEL         one factory: its entries, then dereference
//   twice MODEL          two factories, both released
//   retry MODEL LIBRARY  a call without Zentra, then LIBRARY is linked in
//                        beside the program and the call is made again
//   instantiate NAME     a component of a new factory

#include "Framework/components/runtime/ComponentFactory.h"
#include "Framework/engine/shim/ShimFactory.h"
#include "Framework/zg/parameters/Params.h"
#include "Framework/zg/support/OSLibrary.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <unistd.h>

namespace {

zg::ComponentFactory* create(char const* model)
{
    try {
        zg::ComponentFactory* const factory = ShimFactory::createForModel(model);
        std::printf("entries %u\n", factory->getNumberOfTargetInfos());
        for (std::uint32_t i = 0; i < factory->getNumberOfTargetInfos(); ++i)
            std::printf("entry %s\n", factory->getTargetInfo(i)->instancePath.c_str());
        return factory;
    } catch (std::exception const& e) {
        std::printf("caught [%s]\n", e.what());
        return nullptr;
    }
}

void release(zg::ComponentFactory* factory)
{
    if (factory != nullptr)
        factory->dereference();
    std::printf("released\n");
}

}  // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (argc < 3)
        return 2;
    std::string const action = argv[1];
    if (action == "create") {
        release(create(argv[2]));
    } else if (action == "twice") {
        zg::ComponentFactory* const first = create(argv[2]);
        zg::ComponentFactory* const second = create(argv[2]);
        std::printf("distinct %d\n", first != second ? 1 : 0);
        release(first);
        release(second);
    } else if (action == "retry" && argc == 4) {
        release(create(argv[2]));
        std::string directory;
        if (os_get_executable_dir(&directory) != 0 || symlink(argv[3], (directory + "libZentra.so").c_str()) != 0)
            return 3;
        release(create(argv[2]));
    } else if (action == "instantiate") {
        zg::ComponentFactory* const factory = create("QD74");
        if (factory == nullptr)
            return 3;
        try {
            zg::ComponentBase* const component = factory->instantiate(argv[2], nullptr, zg::Params());
            std::printf("component %s\n", component != nullptr ? "made" : "null");
        } catch (std::exception const& e) {
            std::printf("caught [%s]\n", e.what());
        }
        release(factory);
    } else {
        return 2;
    }
    return 0;
}
