/*
 * Converts one input into one glTF file: the input's extension picks a reader, which fills the
 * document inside the callback given to Module::Write, so an unreadable name is refused before any
 * output is begun. With a web option set, the reader fills a separate model first, from which
 * BuildWebModel makes the document's. The reader leaves its counts, summary and warnings in the
 * Conversion, and they reach the result only once the write has succeeded.
 */
#include "Convert.h"

#include "Failure.h"
#include "Formats.h"
#if !OVRA_WITH_WORKERS
#include "Worker.h"
#endif
#if OVRA_WITH_WEB
#include "WebModel.h"
#endif

namespace ovra::tool {
namespace {

std::string KnownExtensions() {
  std::string names;
  for (const InputFormat& format : InputFormats()) {
    if (!format.read) continue;
    for (const std::string& extension : format.extensions) names += (names.empty() ? "" : ", ") + extension;
  }
  return names;
}

// Must run before a reader does, since readers add their root to an existing scene. The model has
// to be new: the scene added here is then number 0, the one defaultScene names.
void PrepareModel(std::shared_ptr<importData>& data) {
  data->model->scenes.emplace_back();
  data->model->defaultScene = 0;
  data->model->asset.generator = "ovra-gltf convert";
}

// The reader fills a model of its own, which the web forms then rewrite
// into the document's.
int ReadForWeb(std::shared_ptr<importData>& data, const InputFormat& format, Conversion& conversion) {
#if OVRA_WITH_WEB
  auto read = std::make_shared<importData>();
  read->model = std::make_shared<ovraglTF::Model>();
  PrepareModel(read);
  // This root is a node of `read`; the document's own root is what BuildWebModel returns.
  const int root = format.read(read, conversion);
  return web::BuildWebModel(read, root, data, conversion.options.web);
#else
  (void)data;
  (void)format;
  throw Failure(conversion.input, "Draco compression and quantization are not part of this build (no Draco for Windows)");
#endif
}

}  // namespace

Converted ConvertFile(Module& module, const std::string& input, const std::string& output,
                      const ConvertOptions& options, ProgressSink* progress) {
  const InputFormat* format = FormatOf(input);
  // FormatOf gives null for an unknown extension and for a known one without a reader alike.
  // LeftOut tells them apart, so that a .step file is refused for the missing CAD input and not
  // for its name.
  if (!format && LeftOut(input)) throw Failure(input, "this ovra-gltf is built without CAD input", "cannot read");
  if (!format) throw Failure(input, "not a file ovra-gltf reads (its name must end in " + KnownExtensions() + ")");
  Conversion conversion{input, output, options, progress, 0, 0, 0, "", {}};
  Converted converted;
  try {
    converted.written = module.Write(output, [&](std::shared_ptr<importData>& data) {
      PrepareModel(data);
      if (options.web.Any()) return ReadForWeb(data, *format, conversion);
      return format->read(data, conversion);
    });
  } catch (const std::bad_alloc&) {
    // In the reader, the model's building or the module's save alike.
    throw OutOfMemory(input);
  }
  converted.triangles = conversion.triangles;
  converted.parts = conversion.parts;
  converted.leftOut = conversion.leftOut;
  converted.summary = conversion.summary;
  converted.warnings = conversion.warnings;
  return converted;
}

#if !OVRA_WITH_WORKERS
// Without worker processes every format is read in the tool itself.
Converted ConvertInput(Module& module, const ConvertCommand& command, const std::string& input,
                       const std::string& output, ProgressSink* progress, RemoveOnInterrupt*) {
  return ConvertFile(module, input, output, command.options, progress);
}
#endif

}  // namespace ovra::tool
