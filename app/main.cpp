// The cafe executable.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <cstdio>

int main() {
    engine::Engine engine;
    std::puts("cafe: no window yet; running headless");
    return 0;
}
