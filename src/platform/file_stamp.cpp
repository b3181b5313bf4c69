#include "platform/file_stamp.h"

#include <sys/stat.h>

namespace cv {

FileStamp stamp_of(const std::string& native_path) {
  struct stat st {};
  if (::stat(native_path.c_str(), &st) != 0) return {};
  return {true, static_cast<long long>(st.st_size), st.st_mtim.tv_sec,
          static_cast<long long>(st.st_mtim.tv_nsec)};
}

}  // namespace cv
