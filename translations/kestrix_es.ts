<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>QGuiApplication</name>
    <message>
        <source>QT_LAYOUT_DIRECTION</source>
        <translation>LTR</translation>
    </message>
</context>
<context>
    <name>ResourceStrings</name>
    <message>
        <source>Warning</source>
        <translation>Advertencia</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Información</translation>
    </message>
    <message>
        <source>Selected parameters do not allow any characters to be used for generating a password.</source>
        <translation>Con los parámetros elegidos no queda ningún carácter para generar una contraseña.</translation>
    </message>
    <message>
        <source>Characters to be used for password:</source>
        <translation>Caracteres que se usan en las contraseñas:</translation>
    </message>
    <message>
        <source>No duplicated passwords have been found.</source>
        <translation>No se ha encontrado ninguna contraseña repetida.</translation>
    </message>
    <message>
        <source>Found at least one duplicated password:</source>
        <translation>Hay al menos una contraseña repetida:</translation>
    </message>
    <message>
        <source>Error occurred while running in command line mode.</source>
        <translation>Se ha producido un error durante la ejecución desde la línea de órdenes.</translation>
    </message>
    <message>
        <source>Cannot create file &quot;%1&quot;. %2</source>
        <translation>No se puede crear el archivo «%1». %2</translation>
    </message>
    <message>
        <source>Cannot open file &quot;%1&quot;. %2</source>
        <translation>No se puede abrir el archivo «%1». %2</translation>
    </message>
    <message>
        <source>Cannot open clipboard: %1</source>
        <translation>No se puede abrir el portapapeles: %1</translation>
    </message>
    <message>
        <source>Out of system resources</source>
        <translation>No quedan recursos del sistema</translation>
    </message>
    <message>
        <source>Stream write error</source>
        <translation>Error de escritura</translation>
    </message>
    <message>
        <source>Stream write error: &quot;%1&quot;: %2</source>
        <translation>Error de escritura: «%1»: %2</translation>
    </message>
    <message>
        <source>Cannot replace file &quot;%1&quot; safely: no new file can be created in its folder (%2), and writing over the file itself could leave it damaged. The file is left as it was; use a folder in which you may create files</source>
        <translation>No se puede reemplazar el archivo «%1» de forma segura: no se puede crear ningún archivo nuevo en su carpeta (%2), y escribir sobre el propio archivo podría dañarlo. El archivo queda como estaba; use una carpeta en la que pueda crear archivos</translation>
    </message>
    <message>
        <source>Kestrix cannot find its own path: %1</source>
        <translation>Kestrix no encuentra su propia ruta: %1</translation>
    </message>
    <message>
        <source>No display is available</source>
        <translation>No hay ninguna pantalla disponible</translation>
    </message>
    <message>
        <source>The display did not hand the clipboard over</source>
        <translation>La pantalla no ha cedido el portapapeles</translation>
    </message>
    <message>
        <source>This Wayland compositor lets only a window with the focus set the clipboard, and no X display answers; run XWayland (DISPLAY), or a compositor with the data-control protocol, such as KDE Plasma or sway</source>
        <translation>Este compositor Wayland solo deja fijar el portapapeles a una ventana con el foco, y ninguna pantalla X responde; ejecute XWayland (DISPLAY) o un compositor con el protocolo data-control, como KDE Plasma o sway</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>No queda memoria</translation>
    </message>
    <message>
        <source>Could not open the following file:<byte value="xd"/><byte value="xd"/>%1<byte value="xd"/><byte value="xd"/>Error: %2 (%3).</source>
        <translation>No se ha podido abrir el siguiente archivo:<byte value="xd"/><byte value="xd"/>%1<byte value="xd"/><byte value="xd"/>Error: %2 (%3).</translation>
    </message>
    <message>
        <source>Could not open the following file:<byte value="xd"/><byte value="xd"/>%1<byte value="xd"/><byte value="xd"/>%2 could not be started: %3. It comes with the xdg-utils package.</source>
        <translation>No se ha podido abrir el siguiente archivo:<byte value="xd"/><byte value="xd"/>%1<byte value="xd"/><byte value="xd"/>No se ha podido iniciar %2: %3. Viene en el paquete xdg-utils.</translation>
    </message>
    <message>
        <source>Command line parameters:<byte value="xd"/><byte value="xd"/>%1 &lt;filename&gt; - generate passwords and store them in the specified file.<byte value="xd"/>%2 - generate passwords and copy them into the clipboard.</source>
        <translation>Parámetros de la línea de órdenes:<byte value="xd"/><byte value="xd"/>%1 &lt;archivo&gt; – genera contraseñas y las guarda en el archivo indicado.<byte value="xd"/>%2 – genera contraseñas y las copia en el portapapeles.</translation>
    </message>
    <message>
        <source>Strength: %1 bits per password (%2 characters, %3 drawn)</source>
        <translation>Fortaleza: %1 bits por contraseña (%2 caracteres, %3 extraídos)</translation>
    </message>
    <message>
        <source>Strength: %1 bits per password (%2 characters, %3 distinct, %4 drawn)</source>
        <translation>Fortaleza: %1 bits por contraseña (%2 caracteres, %3 distintos, %4 extraídos)</translation>
    </message>
    <message>
        <source>Strength: %1 bits per password (1 character, %2 drawn)</source>
        <translation>Fortaleza: %1 bits por contraseña (1 carácter, %2 extraídos)</translation>
    </message>
    <message>
        <source>No characters to draw from</source>
        <translation>No hay caracteres para extraer</translation>
    </message>
    <message>
        <source>An attacker who knows these settings needs about 2 to the power of this figure guesses to be sure of finding a password, and half as many on average.</source>
        <translation>Un atacante que conozca estos ajustes necesita unos 2 elevado a esta cifra intentos para encontrar con seguridad una contraseña, y la mitad de media.</translation>
    </message>
    <message>
        <source>A character that the pool holds twice (a doubled digit, a custom character typed twice) is drawn twice as often as one it holds once. With every distinct character held equally often the figure is the drawn characters times log2 of the distinct ones; otherwise it is less.</source>
        <translation>Un carácter que el conjunto contiene dos veces (una cifra duplicada, un carácter propio escrito dos veces) se extrae el doble de veces que uno que contiene una vez. Si cada carácter distinto aparece las mismas veces, la cifra es el número de caracteres extraídos por log2 de los distintos; si no, es menor.</translation>
    </message>
    <message>
        <source>Increase</source>
        <translation>Aumentar</translation>
    </message>
    <message>
        <source>Decrease</source>
        <translation>Disminuir</translation>
    </message>
    <message>
        <source>%1 increase</source>
        <translation>%1 aumentar</translation>
    </message>
    <message>
        <source>%1 decrease</source>
        <translation>%1 disminuir</translation>
    </message>
    <message>
        <source>Beta</source>
        <translation>Beta</translation>
    </message>
    <message>
        <source>Kestrix needs a display: DISPLAY and WAYLAND_DISPLAY name none that answers. Use /file NAME to generate passwords without one.</source>
        <translation>Kestrix necesita una pantalla: DISPLAY y WAYLAND_DISPLAY no indican ninguna que responda. Use /file NOMBRE para generar contraseñas sin pantalla.</translation>
    </message>
    <message>
        <source>The password length is too short for every chosen character class: a password needs at least %1 characters to hold one of each.</source>
        <translation>La longitud de la contraseña es demasiado corta para cada clase de caracteres elegida: una contraseña necesita al menos %1 caracteres para contener uno de cada una.</translation>
    </message>
    <message>
        <source>The custom format shows too few drawn characters for every chosen character class: it shows %1, and a password needs at least %2 to hold one of each.</source>
        <translation>El formato propio muestra demasiado pocos caracteres extraídos para cada clase elegida: muestra %1, y una contraseña necesita al menos %2 para contener uno de cada una.</translation>
    </message>
    <message>
        <source>Every chosen character class at least once is out of reach with these options: fewer than one password in 1000 drawn would hold one of each. Choose longer passwords or fewer extra characters, or switch the option off.</source>
        <translation>Cada clase de caracteres elegida al menos una vez no es alcanzable con estos ajustes: menos de una contraseña de cada 1000 extraídas contendría uno de cada una. Elija contraseñas más largas o menos caracteres adicionales, o desactive la opción.</translation>
    </message>
    <message>
        <source>, every chosen class at least once</source>
        <translation>, cada clase elegida al menos una vez</translation>
    </message>
    <message>
        <source>No passwords: every chosen class at least once is out of reach</source>
        <translation>Sin contraseñas: cada clase elegida al menos una vez no es alcanzable</translation>
    </message>
</context>
<context>
    <name>TFormAbout</name>
    <message>
        <source>About</source>
        <translation>Acerca de</translation>
    </message>
    <message>
        <source>Ctrl+C copies the version line.</source>
        <translation>Ctrl+C copia la línea de la versión.</translation>
    </message>
    <message>
        <source>Kestrix logo</source>
        <translation>Logotipo de Kestrix</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Versión:</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>Fecha:</translation>
    </message>
    <message>
        <source>Author:</source>
        <translation>Autor:</translation>
    </message>
    <message>
        <source>Email:</source>
        <translation>Correo:</translation>
    </message>
    <message>
        <source>Website:</source>
        <translation>Sitio web:</translation>
    </message>
    <message>
        <source>Translation:</source>
        <translation>Traducción:</translation>
    </message>
    <message>
        <source>#Translator#</source>
        <translation>Los desarrolladores de Kestrix</translation>
    </message>
</context>
<context>
    <name>TFormMain</name>
    <message>
        <source>Parameters:</source>
        <translation>Parámetros:</translation>
    </message>
    <message>
        <source>Password length:</source>
        <translation>Longitud de la contraseña:</translation>
    </message>
    <message>
        <source>Number of passwords:</source>
        <translation>Número de contraseñas:</translation>
    </message>
    <message>
        <source>Use lower letters:</source>
        <translation>Usar minúsculas:</translation>
    </message>
    <message>
        <source>Use upper letters:</source>
        <translation>Usar mayúsculas:</translation>
    </message>
    <message>
        <source>Use digits:</source>
        <translation>Usar cifras:</translation>
    </message>
    <message>
        <source>Double digit probability:</source>
        <translation>Cifras con doble probabilidad:</translation>
    </message>
    <message>
        <source>No similar characters:</source>
        <translation>Sin caracteres parecidos:</translation>
    </message>
    <message>
        <source>Use custom characters:</source>
        <translation>Usar caracteres propios:</translation>
    </message>
    <message>
        <source>Use custom format:</source>
        <translation>Usar formato propio:</translation>
    </message>
    <message>
        <source>Extra characters for the passwords</source>
        <translation>Caracteres adicionales para las contraseñas</translation>
    </message>
    <message>
        <source>Layout template of each password, such as 4-*-4</source>
        <translation>Plantilla de cada contraseña, por ejemplo 4-*-4</translation>
    </message>
    <message>
        <source>Generate passwords</source>
        <translation>Generar contraseñas</translation>
    </message>
    <message>
        <source>Passwords</source>
        <translation>Contraseñas</translation>
    </message>
    <message>
        <source>One password per line</source>
        <translation>Una contraseña por línea</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Archivo</translation>
    </message>
    <message>
        <source>Actions</source>
        <translation>Acciones</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Ayuda</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Seleccionar todo</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Edición</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Save passwords</source>
        <translation>Guardar contraseñas</translation>
    </message>
    <message>
        <source>Show characters</source>
        <translation>Mostrar caracteres</translation>
    </message>
    <message>
        <source>Check uniqueness</source>
        <translation>Buscar repetidas</translation>
    </message>
    <message>
        <source>Convert to upper case</source>
        <translation>Convertir a mayúsculas</translation>
    </message>
    <message>
        <source>Convert to lower case</source>
        <translation>Convertir a minúsculas</translation>
    </message>
    <message>
        <source>Convert to random case</source>
        <translation>Convertir a mayúsculas y minúsculas al azar</translation>
    </message>
    <message>
        <source>Website (online)</source>
        <translation>Sitio web (en línea)</translation>
    </message>
    <message>
        <source>Forum (online)</source>
        <translation>Foro (en línea)</translation>
    </message>
    <message>
        <source>Version History</source>
        <translation>Historial de versiones</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Acerca de</translation>
    </message>
    <message>
        <source>Command Line Use</source>
        <translation>Uso desde la línea de órdenes</translation>
    </message>
</context>
</TS>
