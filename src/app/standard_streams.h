#pragma once
// Makes standard output and standard error reach the user where the system
// would not: a Windows GUI program starts without a console. Called first
// thing at start-up.
void standard_streams_attach();
