// The sub-commands of cv-opt. Each returns the process exit status.
#pragma once

namespace cv::cli {

int show_main(int argc, char** argv);  // cv-opt show FILE ...
int save_main(int argc, char** argv);  // cv-opt save FILE --out OUT ...
int sql_main(int argc, char** argv);   // cv-opt sql --db PATH "QUERY"

}  // namespace cv::cli
