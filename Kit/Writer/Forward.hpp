#pragma once

// Declares the types of Kit Writer, for headers that only name them.

namespace kit {

class AssetWriter;
class AssetWriterInput;
enum class AssetWriterStatus;
struct SettingValue;

}
