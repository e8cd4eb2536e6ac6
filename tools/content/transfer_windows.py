#!/usr/bin/env python3
"""Writes the window of a profile that moves between devices
(content/templates/windows/TransferWindow.json): the code to type on another device with the
time it still works, a keypad that takes a code (phones have no keyboard; a keyboard's digits
press its keys too), and the question before the progress on this device is replaced, with what
each side has. The account and privacy window (tools/content/privacy_windows.py) holds it as
its child "Transfer" and opens it from its rows. Every label's words in the game's 19 languages
live in the table below.

    python3 tools/content/transfer_windows.py          rewrite the template
    python3 tools/content/transfer_windows.py --check  exit 1 when the checked-in one differs
"""
import argparse
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools" / "content"))
import generated  # noqa: E402
import privacy_windows as pw  # noqa: E402
from privacy_windows import INK, LANGS, READABLE, rect, text  # noqa: E402

# Each label's words, in the order of LANGS.
WORDS = {
    "code_hint": [
        "Введи цей код на іншому пристрої: Налаштування, Акаунт і приватність, Ввести код.",
        "Введи этот код на другом устройстве: Настройки, Аккаунт и приватность, Ввести код.",
        "Enter this code on your other device: Settings, Account & privacy, Enter a code.",
        "Introduce este código en tu otro dispositivo: Ajustes, Cuenta y privacidad, "
        "Introducir un código.",
        "Insira este código no seu outro dispositivo: Configurações, Conta e privacidade, "
        "Inserir um código.",
        "أدخل هذا الرمز على جهازك الآخر: الإعدادات، الحساب والخصوصية، إدخال رمز.",
        "Gib diesen Code auf deinem anderen Gerät ein: Einstellungen, Konto & Datenschutz, "
        "Code eingeben.",
        "もう一台の端末で、設定 → アカウントとプライバシー → コードを入力 からこのコードを入力してください。",
        "请在你的另一台设备上输入此代码：设置 → 账户与隐私 → 输入代码。",
        "Saisis ce code sur ton autre appareil : Réglages, Compte et vie privée, Saisir un code.",
        "Skriv inn denne koden på den andre enheten din: Innstillinger, Konto og personvern, "
        "Skriv inn en kode.",
        "Bu kodu diğer cihazına gir: Ayarlar, Hesap ve gizlilik, Kod gir.",
        "Masukkan kode ini di perangkatmu yang lain: Pengaturan, Akun & privasi, Masukkan kode.",
        "Wpisz ten kod na drugim urządzeniu: Ustawienia, Konto i prywatność, Wpisz kod.",
        "Inserisci questo codice sull'altro dispositivo: Impostazioni, Account e privacy, "
        "Inserisci un codice.",
        "Zadej tento kód na svém druhém zařízení: Nastavení, Účet a soukromí, Zadat kód.",
        "To kodo vnesi na drugi napravi: Nastavitve, Račun in zasebnost, Vnesi kodo.",
        "Zadaj tento kód na svojom druhom zariadení: Nastavenia, Účet a súkromie, Zadať kód.",
        "다른 기기에서 설정 → 계정 및 개인정보 → 코드 입력에 이 코드를 입력하세요."],
    "valid_for": ["ДІЄ ЩЕ", "ДЕЙСТВУЕТ ЕЩЁ", "WORKS FOR", "VÁLIDO DURANTE", "VÁLIDO POR",
                  "صالح لمدة", "GÜLTIG NOCH", "有効期限まで", "剩余有效时间", "VALABLE ENCORE",
                  "GYLDIG I", "KALAN SÜRE", "BERLAKU", "WAŻNY JESZCZE", "VALIDO ANCORA",
                  "PLATÍ JEŠTĚ", "VELJA ŠE", "PLATÍ EŠTE", "남은 시간"],
    "expired": [
        "Код більше не діє. Збережи ще раз, щоб отримати новий.",
        "Код больше не действует. Сохрани ещё раз, чтобы получить новый.",
        "This code has expired. Save again for a new one.",
        "Este código ha caducado. Guarda otra vez para obtener uno nuevo.",
        "Este código expirou. Salve novamente para obter um novo.",
        "انتهت صلاحية هذا الرمز. احفظ مرة أخرى للحصول على رمز جديد.",
        "Dieser Code ist abgelaufen. Sichere erneut für einen neuen.",
        "このコードは期限切れです。もう一度保存すると新しいコードが出ます。",
        "此代码已过期。请再次保存以获取新代码。",
        "Ce code a expiré. Enregistre à nouveau pour en obtenir un nouveau.",
        "Denne koden er utløpt. Lagre på nytt for å få en ny.",
        "Bu kodun süresi doldu. Yeni bir kod için tekrar kaydet.",
        "Kode ini sudah kedaluwarsa. Simpan lagi untuk kode baru.",
        "Ten kod wygasł. Zapisz ponownie, aby dostać nowy.",
        "Questo codice è scaduto. Salva di nuovo per averne uno nuovo.",
        "Platnost kódu vypršela. Ulož znovu a dostaneš nový.",
        "Koda je potekla. Shrani znova za novo.",
        "Platnosť kódu vypršala. Ulož znova a dostaneš nový.",
        "이 코드는 만료되었습니다. 새 코드를 받으려면 다시 저장하세요."],
    "saving": ["Збереження...", "Сохранение...", "Saving...", "Guardando...", "Salvando...",
               "جارٍ الحفظ...", "Wird gesichert...", "保存中...", "正在保存...",
               "Enregistrement...", "Lagrer...", "Kaydediliyor...", "Menyimpan...",
               "Zapisywanie...", "Salvataggio...", "Ukládání...", "Shranjevanje...",
               "Ukladá sa...", "저장 중..."],
    "checking": ["Перевірка коду...", "Проверка кода...", "Checking the code...",
                 "Comprobando el código...", "Verificando o código...", "جارٍ التحقق من الرمز...",
                 "Code wird geprüft...", "コードを確認中...", "正在验证代码...",
                 "Vérification du code...", "Sjekker koden...", "Kod kontrol ediliyor...",
                 "Memeriksa kode...", "Sprawdzanie kodu...", "Verifica del codice...",
                 "Ověřování kódu...", "Preverjanje kode...", "Overovanie kódu...",
                 "코드 확인 중..."],
    "linking": ["Переносимо твій профіль...", "Переносим твой профиль...",
                "Bringing your profile over...", "Trayendo tu perfil...", "Trazendo seu perfil...",
                "جارٍ نقل ملفك الشخصي...", "Dein Profil wird geholt...", "プロフィールを移しています...",
                "正在转移你的档案...", "Transfert de ton profil...", "Henter profilen din...",
                "Profilin aktarılıyor...", "Memindahkan profilmu...", "Przenoszenie profilu...",
                "Trasferimento del profilo...", "Přenášení profilu...", "Prenašanje profila...",
                "Prenášanie profilu...", "프로필을 가져오는 중..."],
    "no_server": ["Недоступно без сервера.", "Недоступно без сервера.",
                  "Not available without a server.", "No disponible sin un servidor.",
                  "Indisponível sem um servidor.", "غير متاح بدون خادم.",
                  "Ohne Server nicht verfügbar.", "サーバーがないと利用できません。", "没有服务器时不可用。",
                  "Indisponible sans serveur.", "Ikke tilgjengelig uten en server.",
                  "Sunucu olmadan kullanılamaz.", "Tidak tersedia tanpa server.",
                  "Niedostępne bez serwera.", "Non disponibile senza un server.",
                  "Bez serveru není k dispozici.", "Brez strežnika ni na voljo.",
                  "Bez servera nie je k dispozícii.", "서버 없이는 사용할 수 없습니다."],
    "offline": ["Сервер недоступний. Спробуй пізніше.", "Сервер недоступен. Попробуй позже.",
                "The server cannot be reached. Try again later.",
                "No se puede conectar con el servidor. Inténtalo más tarde.",
                "Não foi possível acessar o servidor. Tente mais tarde.",
                "تعذّر الوصول إلى الخادم. حاول لاحقًا.",
                "Der Server ist nicht erreichbar. Versuche es später.",
                "サーバーに接続できません。後でもう一度お試しください。", "无法连接服务器。请稍后再试。",
                "Le serveur est injoignable. Réessaie plus tard.",
                "Får ikke kontakt med serveren. Prøv igjen senere.",
                "Sunucuya ulaşılamıyor. Daha sonra tekrar dene.",
                "Server tidak dapat dihubungi. Coba lagi nanti.",
                "Brak połączenia z serwerem. Spróbuj później.",
                "Il server non è raggiungibile. Riprova più tardi.",
                "Server není dostupný. Zkus to později.", "Strežnik ni dosegljiv. Poskusi pozneje.",
                "Server nie je dostupný. Skús to neskôr.",
                "서버에 연결할 수 없습니다. 나중에 다시 시도하세요."],
    "wrong_code": ["Код неправильний, використаний або прострочений.",
                   "Код неверный, использованный или просроченный.",
                   "That code is wrong, used or expired.",
                   "El código es incorrecto, ya se usó o caducó.",
                   "O código está errado, já foi usado ou expirou.",
                   "الرمز خاطئ أو مستخدم أو منتهي الصلاحية.",
                   "Der Code ist falsch, benutzt oder abgelaufen.",
                   "コードが違うか、使用済みか、期限切れです。", "代码错误、已使用或已过期。",
                   "Ce code est faux, déjà utilisé ou expiré.", "Koden er feil, brukt eller utløpt.",
                   "Kod yanlış, kullanılmış ya da süresi dolmuş.",
                   "Kode salah, sudah dipakai, atau kedaluwarsa.", "Kod jest błędny, użyty lub wygasł.",
                   "Il codice è errato, già usato o scaduto.", "Kód je chybný, použitý nebo neplatný.",
                   "Koda je napačna, uporabljena ali potekla.",
                   "Kód je nesprávny, použitý alebo neplatný.",
                   "코드가 틀렸거나 이미 사용되었거나 만료되었습니다."],
    "too_many": ["Забагато неправильних кодів. Спробуй за кілька хвилин.",
                 "Слишком много неверных кодов. Попробуй через несколько минут.",
                 "Too many wrong codes. Try again in a few minutes.",
                 "Demasiados códigos incorrectos. Inténtalo en unos minutos.",
                 "Muitos códigos errados. Tente novamente em alguns minutos.",
                 "رموز خاطئة كثيرة. حاول بعد بضع دقائق.",
                 "Zu viele falsche Codes. Versuche es in ein paar Minuten.",
                 "間違ったコードが多すぎます。数分後にもう一度お試しください。", "错误代码过多。请几分钟后再试。",
                 "Trop de codes faux. Réessaie dans quelques minutes.",
                 "For mange feil koder. Prøv igjen om noen minutter.",
                 "Çok fazla yanlış kod. Birkaç dakika sonra tekrar dene.",
                 "Terlalu banyak kode salah. Coba lagi dalam beberapa menit.",
                 "Za dużo błędnych kodów. Spróbuj za kilka minut.",
                 "Troppi codici errati. Riprova tra qualche minuto.",
                 "Příliš mnoho chybných kódů. Zkus to za pár minut.",
                 "Preveč napačnih kod. Poskusi čez nekaj minut.",
                 "Príliš veľa nesprávnych kódov. Skús to o pár minút.",
                 "잘못된 코드가 너무 많습니다. 몇 분 후에 다시 시도하세요."],
    "bad_profile": ["Ця гра не може прочитати цей профіль.", "Эта игра не может прочитать этот профиль.",
                    "This game cannot read that profile.", "Este juego no puede leer ese perfil.",
                    "Este jogo não consegue ler esse perfil.",
                    "لا تستطيع هذه اللعبة قراءة هذا الملف الشخصي.",
                    "Dieses Spiel kann das Profil nicht lesen.",
                    "このゲームではそのプロフィールを読み込めません。", "本游戏无法读取该档案。",
                    "Ce jeu ne peut pas lire ce profil.", "Dette spillet kan ikke lese den profilen.",
                    "Bu oyun o profili okuyamıyor.", "Game ini tidak dapat membaca profil itu.",
                    "Ta gra nie może odczytać tego profilu.",
                    "Questo gioco non riesce a leggere quel profilo.",
                    "Tato hra nedokáže přečíst ten profil.", "Ta igra ne more prebrati tega profila.",
                    "Táto hra nedokáže prečítať ten profil.", "이 게임은 그 프로필을 읽을 수 없습니다."],
    "failed": ["Щось пішло не так. Спробуй ще раз.", "Что-то пошло не так. Попробуй ещё раз.",
               "Something went wrong. Try again.", "Algo salió mal. Inténtalo de nuevo.",
               "Algo deu errado. Tente novamente.", "حدث خطأ ما. حاول مرة أخرى.",
               "Etwas ist schiefgegangen. Versuche es noch einmal.",
               "問題が発生しました。もう一度お試しください。", "出了点问题。请重试。",
               "Un problème est survenu. Réessaie.", "Noe gikk galt. Prøv igjen.",
               "Bir şeyler ters gitti. Tekrar dene.", "Terjadi kesalahan. Coba lagi.",
               "Coś poszło nie tak. Spróbuj ponownie.", "Qualcosa è andato storto. Riprova.",
               "Něco se pokazilo. Zkus to znovu.", "Nekaj je šlo narobe. Poskusi znova.",
               "Niečo sa pokazilo. Skús to znova.", "문제가 발생했습니다. 다시 시도하세요."],
    "confirm_title": ["ЗАМІНИТИ ПРОГРЕС?", "ЗАМЕНИТЬ ПРОГРЕСС?", "REPLACE PROGRESS?",
                      "¿REEMPLAZAR PROGRESO?", "SUBSTITUIR O PROGRESSO?", "استبدال التقدم؟",
                      "FORTSCHRITT ERSETZEN?", "進行状況を置き換えますか？", "替换进度？",
                      "REMPLACER LA PARTIE ?", "ERSTATTE FREMGANGEN?",
                      "İLERLEMEYİ DEĞİŞTİR?", "GANTI PROGRES?", "ZASTĄPIĆ POSTĘPY?",
                      "SOSTITUIRE I PROGRESSI?", "NAHRADIT POSTUP?", "ZAMENJAM NAPREDEK?",
                      "NAHRADIŤ POSTUP?", "진행 상황을 바꿀까요?"],
    "confirm_text": [
        "Прогрес на цьому пристрої буде замінено прогресом з акаунта. Це не можна скасувати.",
        "Прогресс на этом устройстве будет заменён прогрессом из аккаунта. Это нельзя отменить.",
        "The progress on this device is replaced by your account's. This cannot be undone.",
        "El progreso de este dispositivo se sustituirá por el de tu cuenta. No se puede deshacer.",
        "O progresso deste dispositivo será substituído pelo da sua conta. Isso não pode ser "
        "desfeito.",
        "سيُستبدل التقدم على هذا الجهاز بتقدم حسابك. لا يمكن التراجع عن ذلك.",
        "Der Fortschritt auf diesem Gerät wird durch den deines Kontos ersetzt. Das lässt sich "
        "nicht rückgängig machen.",
        "この端末の進行状況がアカウントのものに置き換わります。元に戻せません。",
        "此设备上的进度将被你账户中的进度替换。此操作无法撤销。",
        "La progression de cet appareil sera remplacée par celle de ton compte. C'est "
        "irréversible.",
        "Fremgangen på denne enheten erstattes med kontoens. Dette kan ikke angres.",
        "Bu cihazdaki ilerleme hesabındakiyle değiştirilir. Bu geri alınamaz.",
        "Progres di perangkat ini akan diganti dengan progres akunmu. Ini tidak bisa dibatalkan.",
        "Postępy na tym urządzeniu zostaną zastąpione postępami z konta. Nie można tego cofnąć.",
        "I progressi su questo dispositivo saranno sostituiti da quelli del tuo account. Non si "
        "può annullare.",
        "Postup na tomto zařízení nahradí postup z tvého účtu. Nelze to vrátit.",
        "Napredek na tej napravi bo zamenjan z napredkom iz računa. Tega ni mogoče razveljaviti.",
        "Postup na tomto zariadení nahradí postup z tvojho účtu. Nedá sa to vrátiť.",
        "이 기기의 진행 상황이 계정의 것으로 바뀝니다. 되돌릴 수 없습니다."],
    "this_device": ["ЦЕЙ ПРИСТРІЙ", "ЭТО УСТРОЙСТВО", "THIS DEVICE", "ESTE DISPOSITIVO",
                    "ESTE DISPOSITIVO", "هذا الجهاز", "DIESES GERÄT", "この端末", "此设备",
                    "CET APPAREIL", "DENNE ENHETEN", "BU CİHAZ", "PERANGKAT INI", "TO URZĄDZENIE",
                    "QUESTO DISPOSITIVO", "TOTO ZAŘÍZENÍ", "TA NAPRAVA", "TOTO ZARIADENIE",
                    "이 기기"],
    "account": ["ТВІЙ АКАУНТ", "ТВОЙ АККАУНТ", "YOUR ACCOUNT", "TU CUENTA", "SUA CONTA", "حسابك",
                "DEIN KONTO", "アカウント", "你的账户", "TON COMPTE", "KONTOEN DIN", "HESABIN",
                "AKUNMU", "TWOJE KONTO", "IL TUO ACCOUNT", "TVŮJ ÚČET", "TVOJ RAČUN", "TVOJ ÚČET",
                "내 계정"],
    "stars": ["Зірки", "Звёзды", "Stars", "Estrellas", "Estrelas", "النجوم", "Sterne", "スター",
              "星星", "Étoiles", "Stjerner", "Yıldızlar", "Bintang", "Gwiazdki", "Stelle", "Hvězdy",
              "Zvezde", "Hviezdy", "별"],
    "coins": ["Монети", "Монеты", "Coins", "Monedas", "Moedas", "العملات", "Münzen", "コイン",
              "金币", "Pièces", "Mynter", "Altınlar", "Koin", "Monety", "Monete", "Mince",
              "Kovanci", "Mince", "코인"],
    "birds": ["Птахи", "Птицы", "Birds", "Pájaros", "Pássaros", "الطيور", "Vögel", "鳥", "小鸟",
              "Oiseaux", "Fugler", "Kuşlar", "Burung", "Ptaki", "Uccelli", "Ptáci", "Ptice",
              "Vtáky", "새"],
    "replace": ["ЗАМІНИТИ", "ЗАМЕНИТЬ", "REPLACE", "REEMPLAZAR", "SUBSTITUIR", "استبدال",
                "ERSETZEN", "置き換える", "替换", "REMPLACER", "ERSTATT", "DEĞİŞTİR", "GANTI",
                "ZASTĄP", "SOSTITUISCI", "NAHRADIT", "ZAMENJAJ", "NAHRADIŤ", "바꾸기"],
    "keep": ["ЗАЛИШИТИ МІЙ", "ОСТАВИТЬ МОЙ", "KEEP MINE", "NO CAMBIAR", "MANTER O MEU",
             "الإبقاء على تقدمي", "BEHALTEN", "このままにする", "保留我的", "GARDER LE MIEN",
             "BEHOLD MIN", "BENİMKİ KALSIN", "TETAP MILIKKU", "ZOSTAW MÓJ", "TIENI IL MIO",
             "PONECHAT MŮJ", "OBDRŽI MOJEGA", "PONECHAŤ MÔJ", "내 것 유지"],
}
pw.WORDS.update(WORDS)
label = pw.label

# The keypad's keys: at least 44 CSS px on a phone 390 CSS px high (1080 units) takes 122.
KEY_SIZE = (200, 124)
KEY_GAP = 10
# The status lines, named as TransferWindow looks them up.
STATUS = [("saving", "saving"), ("checking", "checking"), ("linking", "linking"),
          ("no-server", "no_server"), ("offline", "offline"), ("wrong-code", "wrong_code"),
          ("too-many", "too_many"), ("bad-profile", "bad_profile"), ("failed", "failed"),
          ("expired", "expired")]


def value(name, pos, size, font, align="MiddleCenter", color=INK):
    """A label whose words the window writes (numbers, the code)."""
    return {"name": name, "components": [rect(pos, size), text("-", font, color, align)]}


def press(operation, *args):
    call = {"object": ".", "component": "TransferWindow", "operation": operation}
    if args:
        call["args"] = list(args)
    return call


def wide_button(name, key, pos, size, sprite, operation, focus=False):
    """A button with one line of KEY's words on it."""
    components = [rect(pos, size), {"$type": "Image", "sprite": sprite},
                  {"$type": "Button", "onClick": press(operation)}]
    if focus:
        components.append({"$type": "DefaultFocus"})
    words = label("Label", key, (0, 4), (size[0] - 40, 80), 40, "#ffffff")
    words["components"][1]["bestFit"] = True
    return {"name": name, "components": components, "children": [words]}


def key_button(name, words, pos, sprite, onclick, keys):
    """A keypad key: its words (localized when a WORDS key), its press and its keyboard keys."""
    components = [rect(pos, KEY_SIZE), {"$type": "Image", "sprite": sprite},
                  {"$type": "Button", "onClick": onclick},
                  {"$type": "KeyBinding", "key": keys[0], "keys": keys[1:]}, {"$type": "KeyClick"}]
    if words in WORDS:
        caption = label("Label", words, (0, 4), (KEY_SIZE[0] - 30, 80), 44, "#ffffff")
    else:
        caption = {"name": "Label", "components": [rect((0, 4), (KEY_SIZE[0] - 30, 80)),
                                                   text(words, 60, "#ffffff")]}
    return {"name": name, "components": components, "children": [caption]}


def keypad(top):
    keys = []
    step_x, step_y = KEY_SIZE[0] + KEY_GAP, KEY_SIZE[1] + KEY_GAP
    for n in range(1, 10):
        col, row = (n - 1) % 3, (n - 1) // 3
        keys.append(key_button("Key%d" % n, str(n), ((col - 1) * step_x, top - row * step_y),
                               "sprites/ui/button_wide_blue", press("Digit", n),
                               [str(n), "Keypad %d" % n]))
    bottom = top - 3 * step_y
    keys.append(key_button("Erase", "<", (-step_x, bottom), "sprites/ui/button_wide_orange",
                           press("Erase"), ["Backspace", "Delete"]))
    keys.append(key_button("Key0", "0", (0, bottom), "sprites/ui/button_wide_blue",
                           press("Digit", 0), ["0", "Keypad 0"]))
    ok = key_button("Ok", "\u2713", (step_x, bottom), "sprites/ui/button_wide_green",
                    press("Submit"), ["Keypad Enter"])
    ok["components"].append({"$type": "DefaultFocus"})
    keys.append(ok)
    return keys


def panel(name, title_key, children, active=True):
    """A panel of the window with its title on the ribbon and the close control."""
    body = pw.title(title_key, 419)
    body[0]["components"][2]["source"] = "Panel/%s/Title" % name
    close = pw.close_button(399)
    close["components"][2]["onClick"] = press("Close")
    return {"name": name, "active": active, "components": [rect((0, 0), (900, 960))],
            "children": body + [close] + children}


def save_panel():
    # The hint, the code and its time show while the code works.
    return panel("Save", "save_to_account", [
        {"name": "Valid", "components": [rect((0, 0), (900, 960))], "children": [
            label("Hint", "code_hint", (0, 250), (800, 130), READABLE, INK, bold=False, wrap=True),
            # Side by side (TransferWindow swaps them for a right-to-left language).
            label("Caption", "valid_for", (-120, -60), (440, 64), 38, INK, "MiddleRight"),
            value("TimeLeft", (200, -60), (180, 64), 44, "MiddleLeft")]},
        # Two groups of four digits, each a label of its own: a right-to-left page keeps them in
        # this order.
        value("CodeHigh", (-190, 80), (360, 150), 110),
        value("CodeLow", (190, 80), (360, 150), 110),
        status(-205),
    ])


def enter_panel():
    # One label per digit, so the code reads left to right on a right-to-left page too.
    digits = [value("Typed%d" % i, ((i - 3.5) * 68 + (20 if i >= 4 else -20), 290), (64, 84), 76)
              for i in range(8)]
    return panel("Enter", "enter_code", digits + [status(172)] + keypad(50), active=False)


def confirm_panel():
    cols = (-265, 25, 295)
    rows = [("stars", "Stars", 50), ("coins", "Coins", -35), ("birds", "Birds", -120)]
    children = [
        label("Text", "confirm_text", (0, 255), (800, 120), READABLE, INK, bold=False, wrap=True),
        label("ThisDevice", "this_device", (cols[1], 135), (270, 90), READABLE, INK, wrap=True),
        label("Account", "account", (cols[2], 135), (270, 90), READABLE, INK, wrap=True),
    ]
    for key, name, y in rows:
        children += [label(name + "Caption", key, (cols[0], y), (300, 70), 38, INK, "MiddleLeft"),
                     value("Local" + name, (cols[1], y), (250, 70), 48),
                     value("Offer" + name, (cols[2], y), (250, 70), 48)]
    children += [wide_button("Replace", "replace", (-205, -330), (380, 128),
                             "sprites/ui/button_wide_orange", "Replace"),
                 wide_button("Keep", "keep", (205, -330), (380, 128),
                             "sprites/ui/button_wide_blue", "Keep", focus=True),
                 status(-205)]
    return panel("Confirm", "confirm_title", children, active=False)


def status(y):
    """The panel's status lines, one shown at a time (TransferWindow picks it by name)."""
    lines = [dict(label(name, key, (0, 0), (820, 96), READABLE, "#c0392b", bold=False, wrap=True),
                  active=False) for name, key in STATUS]
    return {"name": "Status", "components": [rect((0, y), (820, 96))], "children": lines}


def transfer_window():
    panels = {"name": "Panel", "components": [rect((0, pw.PANEL_Y), pw.PANEL_SIZE),
                                              {"$type": "Image", "sprite": "sprites/ui/panel_result"}],
              "children": [save_panel(), enter_panel(), confirm_panel()]}
    p = "Panel/"
    return {
        "comment": "The window of a profile that moves between devices, over the account and "
        "privacy window: the code to type elsewhere, the keypad that takes one, and the question "
        "before the progress here is replaced. Written by tools/content/transfer_windows.py.",
        "name": "Transfer",
        "active": False,
        "components": [
            {"$type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            {"$type": "TransferWindow", "savePanel": p + "Save", "enterPanel": p + "Enter",
             "confirmPanel": p + "Confirm",
             "codeGroups": [p + "Save/CodeHigh", p + "Save/CodeLow"],
             "validRow": p + "Save/Valid", "timeLeft": p + "Save/Valid/TimeLeft",
             "validCaption": p + "Save/Valid/Caption",
             "typed": [p + "Enter/Typed%d" % i for i in range(8)],
             "localStars": p + "Confirm/LocalStars", "localCoins": p + "Confirm/LocalCoins",
             "localBirds": p + "Confirm/LocalBirds", "offerStars": p + "Confirm/OfferStars",
             "offerCoins": p + "Confirm/OfferCoins", "offerBirds": p + "Confirm/OfferBirds"}],
        "children": [pw.shade(), panels],
    }


OUTPUTS = {"windows/TransferWindow.json": transfer_window}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    return generated.write_or_check(OUTPUTS, "transfer_windows.py", args.check)


if __name__ == "__main__":
    sys.exit(main())
