// The program as main.cpp starts it, except that the system makes no main
// window: what happens then is the test's (test_window_failure.cpp).
#include "app/main_window.h"
#include "com/standard_streams.h"

int main(int argc, char **argv)
{
    standard_streams_attach();
    main_window_use_creation_check([](QWidget *) { return false; });
    return app_main(argc, argv);
}
