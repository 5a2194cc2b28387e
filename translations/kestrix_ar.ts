<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar">
<context>
    <name>QGuiApplication</name>
    <message>
        <source>QT_LAYOUT_DIRECTION</source>
        <translation>RTL</translation>
    </message>
</context>
<context>
    <name>ResourceStrings</name>
    <message>
        <source>Warning</source>
        <translation>تحذير</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>معلومات</translation>
    </message>
    <message>
        <source>Selected parameters do not allow any characters to be used for generating a password.</source>
        <translation>الإعدادات المختارة لا تُبقي أي حرف يمكن توليد كلمة مرور منه.</translation>
    </message>
    <message>
        <source>Characters to be used for password:</source>
        <translation>الأحرف المستعملة في كلمات المرور:</translation>
    </message>
    <message>
        <source>No duplicated passwords have been found.</source>
        <translation>لم يُعثر على كلمات مرور مكررة.</translation>
    </message>
    <message>
        <source>Found at least one duplicated password:</source>
        <translation>وُجدت كلمة مرور مكررة واحدة على الأقل:</translation>
    </message>
    <message>
        <source>Error occurred while running in command line mode.</source>
        <translation>حدث خطأ أثناء التشغيل من سطر الأوامر.</translation>
    </message>
    <message>
        <source>Cannot create file &quot;%1&quot;. %2</source>
        <translation>تعذّر إنشاء الملف &quot;%1&quot;. %2</translation>
    </message>
    <message>
        <source>Cannot open file &quot;%1&quot;. %2</source>
        <translation>تعذّر فتح الملف &quot;%1&quot;. %2</translation>
    </message>
    <message>
        <source>Cannot open clipboard: %1</source>
        <translation>تعذّر فتح الحافظة: %1</translation>
    </message>
    <message>
        <source>Out of system resources</source>
        <translation>موارد النظام غير كافية</translation>
    </message>
    <message>
        <source>Stream write error</source>
        <translation>خطأ في الكتابة</translation>
    </message>
    <message>
        <source>Stream write error: &quot;%1&quot;: %2</source>
        <translation>خطأ في الكتابة: &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>Cannot replace file &quot;%1&quot; safely: no new file can be created in its folder (%2), and writing over the file itself could leave it damaged. The file is left as it was; use a folder in which you may create files</source>
        <translation>تعذّر استبدال الملف &quot;%1&quot; بأمان: لا يمكن إنشاء ملف جديد في مجلده (%2)، والكتابة فوق الملف نفسه قد تُتلفه. تُرك الملف كما كان؛ استعمل مجلدًا يمكنك إنشاء الملفات فيه</translation>
    </message>
    <message>
        <source>Kestrix cannot find its own path: %1</source>
        <translation>لا يجد Kestrix مساره: %1</translation>
    </message>
    <message>
        <source>No display is available</source>
        <translation>لا تتوفر شاشة</translation>
    </message>
    <message>
        <source>The display did not hand the clipboard over</source>
        <translation>لم تسلّم الشاشة الحافظة</translation>
    </message>
    <message>
        <source>This Wayland compositor lets only a window with the focus set the clipboard, and no X display answers; run XWayland (DISPLAY), or a compositor with the data-control protocol, such as KDE Plasma or sway</source>
        <translation>مُركِّب Wayland هذا لا يسمح بضبط الحافظة إلا لنافذة عليها التركيز، ولا تجيب أي شاشة X؛ شغّل XWayland (DISPLAY)، أو مُركِّبًا يدعم بروتوكول data-control مثل KDE Plasma أو sway</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>الذاكرة غير كافية</translation>
    </message>
    <message>
        <source>Could not open the following file:<byte value="xd"/><byte value="xd"/>%1<byte value="xd"/><byte value="xd"/>Error: %2 (%3).</source>
        <translation>تعذّر فتح الملف التالي:<byte value="xd"/><byte value="xd"/>%1<byte value="xd"/><byte value="xd"/>خطأ: %2 (%3).</translation>
    </message>
    <message>
        <source>Could not open the following file:<byte value="xd"/><byte value="xd"/>%1<byte value="xd"/><byte value="xd"/>%2 could not be started: %3. It comes with the xdg-utils package.</source>
        <translation>تعذّر فتح الملف التالي:<byte value="xd"/><byte value="xd"/>%1<byte value="xd"/><byte value="xd"/>تعذّر تشغيل %2: %3. يأتي مع الحزمة xdg-utils.</translation>
    </message>
    <message>
        <source>Command line parameters:<byte value="xd"/><byte value="xd"/>%1 &lt;filename&gt; - generate passwords and store them in the specified file.<byte value="xd"/>%2 - generate passwords and copy them into the clipboard.</source>
        <translation>معاملات سطر الأوامر:<byte value="xd"/><byte value="xd"/>%1 &lt;اسم الملف&gt; - يولّد كلمات مرور ويحفظها في الملف المحدد.<byte value="xd"/>%2 - يولّد كلمات مرور وينسخها إلى الحافظة.</translation>
    </message>
    <message>
        <source>Strength: %1 bits per password (%2 characters, %3 drawn)</source>
        <translation>القوة: %1 بت لكل كلمة مرور (%2 حرفًا، %3 مسحوبة)</translation>
    </message>
    <message>
        <source>Strength: %1 bits per password (%2 characters, %3 distinct, %4 drawn)</source>
        <translation>القوة: %1 بت لكل كلمة مرور (%2 حرفًا، %3 مختلفة، %4 مسحوبة)</translation>
    </message>
    <message>
        <source>Strength: %1 bits per password (1 character, %2 drawn)</source>
        <translation>القوة: %1 بت لكل كلمة مرور (حرف واحد، %2 مسحوبة)</translation>
    </message>
    <message>
        <source>No characters to draw from</source>
        <translation>لا توجد أحرف للسحب منها</translation>
    </message>
    <message>
        <source>An attacker who knows these settings needs about 2 to the power of this figure guesses to be sure of finding a password, and half as many on average.</source>
        <translation>يحتاج المهاجم الذي يعرف هذه الإعدادات إلى نحو 2 مرفوعًا إلى هذا الرقم من المحاولات ليضمن العثور على كلمة مرور، وإلى نصفها في المتوسط.</translation>
    </message>
    <message>
        <source>A character that the pool holds twice (a doubled digit, a custom character typed twice) is drawn twice as often as one it holds once. With every distinct character held equally often the figure is the drawn characters times log2 of the distinct ones; otherwise it is less.</source>
        <translation>الحرف الموجود مرتين في المجموعة (رقم مضاعف، أو حرف خاص كُتب مرتين) يُسحب ضعف ما يُسحب الحرف الموجود مرة واحدة. إذا تساوى تكرار كل الأحرف المختلفة فالرقم هو عدد الأحرف المسحوبة مضروبًا في log2 لعدد الأحرف المختلفة؛ وإلا فهو أقل.</translation>
    </message>
    <message>
        <source>Increase</source>
        <translation>زيادة</translation>
    </message>
    <message>
        <source>Decrease</source>
        <translation>إنقاص</translation>
    </message>
    <message>
        <source>%1 increase</source>
        <translation>%1 زيادة</translation>
    </message>
    <message>
        <source>%1 decrease</source>
        <translation>%1 إنقاص</translation>
    </message>
    <message>
        <source>Beta</source>
        <translation>تجريبي</translation>
    </message>
    <message>
        <source>Kestrix needs a display: DISPLAY and WAYLAND_DISPLAY name none that answers. Use /file NAME to generate passwords without one.</source>
        <translation>يحتاج Kestrix إلى شاشة: لا يسمّي DISPLAY ولا WAYLAND_DISPLAY شاشة تجيب. استعمل /file NAME لتوليد كلمات المرور دون شاشة.</translation>
    </message>
    <message>
        <source>The password length is too short for every chosen character class: a password needs at least %1 characters to hold one of each.</source>
        <translation>طول كلمة المرور قصير جدًا لكل فئات الأحرف المختارة: تحتاج كلمة المرور إلى %1 حرفًا على الأقل لتحوي حرفًا من كل فئة.</translation>
    </message>
    <message>
        <source>The custom format shows too few drawn characters for every chosen character class: it shows %1, and a password needs at least %2 to hold one of each.</source>
        <translation>التنسيق الخاص يعرض أحرفًا مسحوبة أقل مما تحتاجه كل الفئات المختارة: يعرض %1، وتحتاج كلمة المرور إلى %2 على الأقل لتحوي حرفًا من كل فئة.</translation>
    </message>
    <message>
        <source>Every chosen character class at least once is out of reach with these options: fewer than one password in 1000 drawn would hold one of each. Choose longer passwords or fewer extra characters, or switch the option off.</source>
        <translation>لا يمكن تحقيق كل فئة مختارة مرة واحدة على الأقل بهذه الإعدادات: أقل من كلمة مرور واحدة من كل 1000 مسحوبة ستحوي حرفًا من كل فئة. اختر كلمات مرور أطول أو أحرفًا إضافية أقل، أو أوقف الخيار.</translation>
    </message>
    <message>
        <source>, every chosen class at least once</source>
        <translation>، كل فئة مختارة مرة واحدة على الأقل</translation>
    </message>
    <message>
        <source>No passwords: every chosen class at least once is out of reach</source>
        <translation>لا كلمات مرور: لا يمكن تحقيق كل فئة مختارة مرة واحدة على الأقل</translation>
    </message>
</context>
<context>
    <name>TFormAbout</name>
    <message>
        <source>About</source>
        <translation>حول</translation>
    </message>
    <message>
        <source>Ctrl+C copies the version line.</source>
        <translation>ينسخ Ctrl+C سطر الإصدار.</translation>
    </message>
    <message>
        <source>Kestrix logo</source>
        <translation>شعار Kestrix</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>الإصدار:</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>التاريخ:</translation>
    </message>
    <message>
        <source>Author:</source>
        <translation>المؤلف:</translation>
    </message>
    <message>
        <source>Email:</source>
        <translation>البريد:</translation>
    </message>
    <message>
        <source>Website:</source>
        <translation>الموقع:</translation>
    </message>
    <message>
        <source>Translation:</source>
        <translation>الترجمة:</translation>
    </message>
    <message>
        <source>#Translator#</source>
        <translation>مطوّرو Kestrix</translation>
    </message>
</context>
<context>
    <name>TFormMain</name>
    <message>
        <source>Parameters:</source>
        <translation>الإعدادات:</translation>
    </message>
    <message>
        <source>Password length:</source>
        <translation>طول كلمة المرور:</translation>
    </message>
    <message>
        <source>Number of passwords:</source>
        <translation>عدد كلمات المرور:</translation>
    </message>
    <message>
        <source>Use lower letters:</source>
        <translation>أحرف صغيرة:</translation>
    </message>
    <message>
        <source>Use upper letters:</source>
        <translation>أحرف كبيرة:</translation>
    </message>
    <message>
        <source>Use digits:</source>
        <translation>أرقام:</translation>
    </message>
    <message>
        <source>Double digit probability:</source>
        <translation>مضاعفة احتمال الأرقام:</translation>
    </message>
    <message>
        <source>No similar characters:</source>
        <translation>دون أحرف متشابهة:</translation>
    </message>
    <message>
        <source>Use custom characters:</source>
        <translation>أحرف خاصة:</translation>
    </message>
    <message>
        <source>Use custom format:</source>
        <translation>تنسيق خاص:</translation>
    </message>
    <message>
        <source>Extra characters for the passwords</source>
        <translation>أحرف إضافية لكلمات المرور</translation>
    </message>
    <message>
        <source>Layout template of each password, such as 4-*-4</source>
        <translation>قالب كل كلمة مرور، مثل 4-*-4</translation>
    </message>
    <message>
        <source>Generate passwords</source>
        <translation>توليد كلمات المرور</translation>
    </message>
    <message>
        <source>Passwords</source>
        <translation>كلمات المرور</translation>
    </message>
    <message>
        <source>One password per line</source>
        <translation>كلمة مرور في كل سطر</translation>
    </message>
    <message>
        <source>File</source>
        <translation>ملف</translation>
    </message>
    <message>
        <source>Actions</source>
        <translation>إجراءات</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>مساعدة</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>تحديد الكل</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>تحرير</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>إغلاق</translation>
    </message>
    <message>
        <source>Save passwords</source>
        <translation>حفظ كلمات المرور</translation>
    </message>
    <message>
        <source>Show characters</source>
        <translation>عرض الأحرف</translation>
    </message>
    <message>
        <source>Check uniqueness</source>
        <translation>البحث عن المكرر</translation>
    </message>
    <message>
        <source>Convert to upper case</source>
        <translation>تحويل إلى أحرف كبيرة</translation>
    </message>
    <message>
        <source>Convert to lower case</source>
        <translation>تحويل إلى أحرف صغيرة</translation>
    </message>
    <message>
        <source>Convert to random case</source>
        <translation>تحويل إلى حالة أحرف عشوائية</translation>
    </message>
    <message>
        <source>Website (online)</source>
        <translation>الموقع (على الإنترنت)</translation>
    </message>
    <message>
        <source>Forum (online)</source>
        <translation>المنتدى (على الإنترنت)</translation>
    </message>
    <message>
        <source>Version History</source>
        <translation>سجل الإصدارات</translation>
    </message>
    <message>
        <source>About</source>
        <translation>حول</translation>
    </message>
    <message>
        <source>Command Line Use</source>
        <translation>الاستعمال من سطر الأوامر</translation>
    </message>
</context>
</TS>
