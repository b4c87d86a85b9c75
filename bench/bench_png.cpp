// PNG encoding of the largest picture the program writes: the map of a 4096 x 4096 region of the
// junction maze (8192 pixels a side, 3 bytes a pixel), laid out once. The program's encoder,
// whole and a row at a time into a file, beside the two it is measured against on the same rows:
// stb_image_write (what the program used before) and zlib's level 1 with no filter.
#include <benchmark/benchmark.h>

#include <stb_image_write.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench_scene.h"
#include "export/GridMap.h"
#include "layers/RegionLayout.h"
#include "tools/PngFile.h"

namespace towerloom {
namespace {

const MapPicture& regionMap4096() {
    static const MapPicture picture = [] {
        const SceneLoad scene("junction_maze.xml");
        auto layout = std::make_unique<RegionLayout>();
        layout->generate(&scene.manager, CellRegion{-2048, -2048, 2048, 2048}, 0);
        return regionMapPicture(*layout);
    }();
    return picture;
}

void reportSize(benchmark::State& state, size_t bytes) { state.counters["MB"] = static_cast<double>(bytes) / 1e6; }

void BM_PngRegionMap4096(benchmark::State& state) {
    const MapPicture& map = regionMap4096();
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string png = encodePng(map.width, map.height, 3, map.rgb);
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    reportSize(state, bytes);
}
BENCHMARK(BM_PngRegionMap4096)->Unit(benchmark::kMillisecond)->Iterations(3);

// Row by row into a file under /tmp, replaced whole by finish.
void BM_PngRowWriterRegionMap4096(benchmark::State& state) {
    const MapPicture& map = regionMap4096();
    const std::string path = "/tmp/towerloom-bench-png-" + std::to_string(getpid()) + ".png";
    const size_t rowBytes = static_cast<size_t>(map.width) * 3;
    for (auto _ : state) {
        PngRowWriter png;
        std::string error;
        bool ok = png.begin(path, map.width, map.height, 3);
        for (int y = 0; ok && y < map.height; ++y) ok = png.writeRow(&map.rgb[static_cast<size_t>(y) * rowBytes]);
        if (!png.finish(error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file != nullptr) {
        std::fseek(file, 0, SEEK_END);
        reportSize(state, static_cast<size_t>(std::ftell(file)));
        std::fclose(file);
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_PngRowWriterRegionMap4096)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PngStbRegionMap4096(benchmark::State& state) {
    const MapPicture& map = regionMap4096();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string png;
        const auto append = [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
        };
        stbi_write_png_to_func(append, &png, map.width, map.height, 3, map.rgb.data(), map.width * 3);
        bytes = png.size();
    }
    reportSize(state, bytes);
}
BENCHMARK(BM_PngStbRegionMap4096)->Unit(benchmark::kMillisecond)->Iterations(1);

// zlib's level 1 over the rows with no filter (each row with its filter byte): the compression
// alone, without a PNG's framing.
void BM_ZlibLevel1RegionMap4096(benchmark::State& state) {
    const MapPicture& map = regionMap4096();
    const size_t rowBytes = static_cast<size_t>(map.width) * 3;
    size_t bytes = 0;
    std::vector<unsigned char> line(rowBytes + 1, 0), out(1 << 16);
    for (auto _ : state) {
        z_stream z{};
        deflateInit(&z, 1);
        bytes = 0;
        for (int y = 0; y < map.height; ++y) {
            std::copy_n(&map.rgb[static_cast<size_t>(y) * rowBytes], rowBytes, line.begin() + 1);
            z.next_in = line.data();
            z.avail_in = static_cast<uInt>(line.size());
            const int flush = y + 1 == map.height ? Z_FINISH : Z_NO_FLUSH;
            int result = Z_OK;
            do {
                z.next_out = out.data();
                z.avail_out = static_cast<uInt>(out.size());
                result = deflate(&z, flush);
                bytes += out.size() - z.avail_out;
            } while (z.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
        }
        deflateEnd(&z);
    }
    reportSize(state, bytes);
}
BENCHMARK(BM_ZlibLevel1RegionMap4096)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace towerloom
