@echo off
"C:\BC5\BIN\bcc32" -I"C:\BC5\INCLUDE;C:\BC5\INCLUDE\WIN";"C:\Projekte\Demo\include";"C:\Program Files\Tolq\ModanSys" -c -Vmd -a8 -pc, -p- -RT -w-par -w-use -w-aus -o"C:\Projekte\Demo\obj\PreZaehler.obj" "C:\Temp\A1B2.cpp" > "C:\Projekte\Demo\TolqError.txt"
