// A QR code of a 100-character short address: the modules, the terminal text, the PNG file
// (aim: each under 1 ms).
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "QrCode.h"
#include "QrPng.h"
#include "QrText.h"

namespace {

const std::string kAddress = "https://short.example/" + std::string(78, 'q');

void BM_EncodeQr(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(brevix::qr::EncodeQr(kAddress));
    }
}
BENCHMARK(BM_EncodeQr)->Unit(benchmark::kMicrosecond);

void BM_HalfBlockText(benchmark::State& state) {
    for (auto _ : state) {
        const std::optional<brevix::qr::QrMatrix> code = brevix::qr::EncodeQr(kAddress);
        benchmark::DoNotOptimize(brevix::qr::HalfBlockText(*code));
    }
}
BENCHMARK(BM_HalfBlockText)->Unit(benchmark::kMicrosecond);

void BM_PngBytes(benchmark::State& state) {
    for (auto _ : state) {
        const std::optional<brevix::qr::QrMatrix> code = brevix::qr::EncodeQr(kAddress);
        benchmark::DoNotOptimize(brevix::qr::PngBytes(*code));
    }
}
BENCHMARK(BM_PngBytes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
