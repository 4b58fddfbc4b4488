@echo off
"C:\MWOS\DOS\bin\xcc" "C:\Temp\A1B2.cpp" -efe="C:\Projekte\Demo\obj\\" -fd="PreZaehler.obj" -qp -a=warn -qt=none -qnx -to=OS9K -tp=P5,ld -d=_OS9BASED -v="C:\Program Files\Tolq\ModanSys" -v="C:\Projekte\Demo\include" -r -o=7 -j -mw="C:\MWOS" > "C:\Projekte\Demo\TolqError.txt"
